// The rate dialog "rate": asks the player to rate this app in the store; "yes"
// opens the store page, "maybe" asks again at the next threshold, "no" never asks
// again. Every answer, and the back key, lead back to the start screen.
#pragma once
#include <string>

#include "core/Screen.h"

class RateManager : public Screen {
 public:
  engine::GameObject* appTitle = nullptr;

  void RateHandler(std::string rateOption);

 protected:
  std::string ScreenEvent() const override { return "sceneRate"; }
  void OpenScreen() override;
};
