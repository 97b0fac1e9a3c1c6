// Controller of "startPremium", the entry to the picture scenes: one card per
// scene with a learn and a play button; each button passes its scene's id. The
// background of the scene learnt last (else the first) is decoded while the
// player chooses.
#pragma once
#include <string>

#include "core/Screen.h"

class StartPremiumManager : public Screen {
 public:
  void LoadPremiumLearn(int categoryID);
  void LoadPremiumPlay(int categoryID);

 protected:
  std::string ScreenEvent() const override { return ""; }
  void OpenScreen() override;
};
