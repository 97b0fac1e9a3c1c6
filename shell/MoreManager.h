// The sibling-apps screen "more": the apps of the family this app promotes, one
// row each in a horizontal strip, with a download button and a "not now" that
// hides the row for this visit.
#pragma once
#include <string>

#include "core/Screen.h"

class MoreManager : public Screen {
 public:
  engine::GameObject* prefabApp = nullptr;
  engine::GameObject* _prefabApp = nullptr;
  engine::GameObject* panelApps = nullptr;
  engine::GameObject* panelScroll = nullptr;

  void DownloadApp(int appID);
  void ClickNotNow(int appID);

 protected:
  std::string ScreenEvent() const override { return "sceneMore"; }
  void OpenScreen() override;

 private:
  void AddRow(int index, int appID);
};
