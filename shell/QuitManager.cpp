// The quit dialog (see QuitManager.h).
#include "shell/QuitManager.h"

#include "core/GlobalsManager.h"
#include "core/UsageAnalytics.h"
#include "engine/Random.h"
#include "engine/Registry.h"
#include "engine/Resources.h"
#include "engine/Services.h"

// A group that lists no sibling of the catalogue leaves the question alone.
void QuitManager::OpenScreen() {
  // The id of the running app is itself the index into appTitles.
  SetText(appTitle, GlobalsManager::appTitles[static_cast<std::size_t>(GlobalsManager::selectedAppID)]);
  // The groups must be set up before the selected one is looked up.
  GlobalsManager::InitAppGroups();
  std::shared_ptr<AppGroup> group = GlobalsManager::GetSelectedAppGroup(GlobalsManager::selectedAppID);
  std::vector<int> siblings;
  // A missing group is treated as an empty list, and ids that fail IsFamilyApp are dropped, so
  // only apps that may be promoted take part in the draw.
  for (int appID : group ? group->appList : std::vector<int>{})
    if (GlobalsManager::IsFamilyApp(appID)) siblings.push_back(appID);
  // Leaving here also protects the draw below, which needs at least one entry.
  if (siblings.empty()) {
    panelOther->SetActive(false);
    return;
  }
  // The upper bound is not drawn itself: three siblings give an index of 0, 1 or 2, each within
  // the list.
  Promote(siblings[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(siblings.size())))]);
}

// Fills the banner from the id alone: it names the picture, indexes the title and is bound to the
// button, so DownloadApp opens the store page of the app that is shown.
void QuitManager::Promote(int appID) {
  imgBanner->GetComponent<engine::Image>()->sprite = engine::Resources::LoadSprite("more/" + std::to_string(appID));
  SetText(txtAdBanner, GlobalsManager::appTitles[static_cast<std::size_t>(appID)]);
  SetOnlyAction(btnTry, "DownloadApp", {appID});
}

// Logs the same action as ClickNotNow with the opposite answer, so the two can be compared.
void QuitManager::DownloadApp(int appID) {
  UsageAnalytics::LogAction("actionAds", "quitAd", "yes");
  GlobalsManager::OpenStorePage(appID);
}

// Only the promotion goes away; the quit question stays open.
void QuitManager::ClickNotNow() {
  UsageAnalytics::LogAction("actionAds", "quitAd", "no");
  panelOther->SetActive(false);
}

// The desktop's cloud services hold nothing to release; the store is committed
// when the game quits, after this frame.
void QuitManager::ClickYesButton() { QuitApplication(); }

// Both the yes button and the handler of this name end here, so there is a single way out.
void QuitManager::QuitApplication() { engine::PlatformServices().Quit(); }

// "DownloadApp" must stay registered under this name, since Promote binds the button to it by that
// string.
MOTMOT_REGISTER(QuitManager) {
  Screen::Register<QuitManager>("QuitManager")
      .Handler("DownloadApp", &QuitManager::DownloadApp)
      .Handler("ClickYesButton", &QuitManager::ClickYesButton)
      .Handler("ClickNotNow", &QuitManager::ClickNotNow)
      .Handler("QuitApplication", &QuitManager::QuitApplication)
      .Object("panelOther", &QuitManager::panelOther)
      .Object("imgBanner", &QuitManager::imgBanner)
      .Object("txtAdBanner", &QuitManager::txtAdBanner)
      .Object("btnTry", &QuitManager::btnTry)
      .Object("appTitle", &QuitManager::appTitle);
}
