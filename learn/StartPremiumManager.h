// Controller of "startPremium", the entry to the picture scenes: one card per
// scene with a learn and a play button; each button passes its scene's id.
#pragma once
#include <string>

#include "core/Screen.h"

class StartPremiumManager : public Screen {
 public:
  void LoadPremiumLearn(int categoryID);
  void LoadPremiumPlay(int categoryID);

 protected:
  std::string ScreenEvent() const override { return ""; }
};
