// The quit dialog "quit": the question whether to leave, beside one sibling app
// picked at random anew on each visit, with its download button and a button that
// dismisses the promotion. The back key returns to the start screen.
#pragma once
#include <string>

#include "core/Screen.h"

class QuitManager : public Screen {
 public:
  engine::GameObject* panelOther = nullptr;
  engine::GameObject* imgBanner = nullptr;
  engine::GameObject* txtAdBanner = nullptr;
  engine::GameObject* btnTry = nullptr;
  engine::GameObject* appTitle = nullptr;

  void DownloadApp(int appID);
  void ClickYesButton();
  void ClickNotNow();
  void QuitApplication();

 protected:
  std::string ScreenEvent() const override { return "sceneQuit"; }
  void OpenScreen() override;

 private:
  void Promote(int appID);
};
