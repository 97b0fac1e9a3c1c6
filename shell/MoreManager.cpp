// The sibling-apps screen (see MoreManager.h).
#include "shell/MoreManager.h"

#include "core/GlobalsManager.h"
#include "core/UsageAnalytics.h"
#include "engine/Engine.h"
#include "engine/Registry.h"
#include "engine/Resources.h"

namespace {
// Distance between neighbouring rows, which run from left to right; it also sets the strip's
// width.
constexpr float kRowStep = 1300;
}  // namespace

// Builds one row for each listed app that passes IsFamilyApp, in the order of the group's list.
void MoreManager::OpenScreen() {
  // The groups are set up before the lookup that reads them.
  GlobalsManager::InitAppGroups();
  std::shared_ptr<AppGroup> group = GlobalsManager::GetSelectedAppGroup(GlobalsManager::selectedAppID);
  // No group counts as an empty list: no row is added and the strip gets width 0.
  const std::vector<int> siblings = group ? group->appList : std::vector<int>{};
  int index = 0;
  // The index grows only when a row is added, so skipped apps leave no gap: if the second of three
  // ids is skipped, the others stand at 0 and 1300.
  for (int appID : siblings)
    if (GlobalsManager::IsFamilyApp(appID)) AddRow(index++, appID);
  panelApps->rect.sizeDelta = {kRowStep * static_cast<float>(index), 0};
  panelScroll->GetComponent<engine::ScrollRect>()->SetHorizontalNormalizedPosition(0);
}

void MoreManager::AddRow(int index, int appID) {
  _prefabApp = engine::Instantiate(*prefabApp, panelApps, false);
  _prefabApp->rect.anchoredPosition = {kRowStep * static_cast<float>(index), 0};
  // ClickNotNow finds the row again by this exact name.
  _prefabApp->name = "prefabApp" + std::to_string(appID);
  _prefabApp->Part("imgApp")->GetComponent<engine::Image>()->sprite =
      engine::Resources::LoadSprite("more/" + std::to_string(appID));
  // The app id is itself the index into appTitles.
  SetText(_prefabApp->Part("txtApp"), GlobalsManager::appTitles[static_cast<std::size_t>(appID)]);
  // The id is bound to each button, so the one handler knows which row was touched.
  SetOnlyAction(_prefabApp->Part("btnDownload"), "DownloadApp", {appID});
  SetOnlyAction(_prefabApp->Part("btnNotNow"), "ClickNotNow", {appID});
}

void MoreManager::DownloadApp(int appID) {
  UsageAnalytics::LogAction("actionDownload", "app", "yes");
  GlobalsManager::OpenStorePage(appID);
}

void MoreManager::ClickNotNow(int appID) {
  UsageAnalytics::LogAction("actionDownload", "app", "no");
  // The row is only hidden: the others keep their places and the strip its width. Nothing happens
  // if no such row is found.
  if (engine::GameObject* row = gameObject()->scene()->Find("prefabApp" + std::to_string(appID))) row->SetActive(false);
}

MOTMOT_REGISTER(MoreManager) {
  Screen::Register<MoreManager>("MoreManager")
      .Handler("DownloadApp", &MoreManager::DownloadApp)
      .Handler("ClickNotNow", &MoreManager::ClickNotNow)
      .Field("prefabApp", &MoreManager::prefabApp)
      .Parts("prefabApp", {"imgApp", "txtApp", "btnDownload", "btnNotNow"})
      .Object("panelApps", &MoreManager::panelApps)
      .Object("panelScroll", &MoreManager::panelScroll);
}
