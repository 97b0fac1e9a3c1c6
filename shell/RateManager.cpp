// The rate dialog (see RateManager.h).
#include "shell/RateManager.h"

#include "core/GlobalsManager.h"
#include "core/UsageAnalytics.h"
#include "engine/Registry.h"

void RateManager::OpenScreen() {
  SetText(appTitle, GlobalsManager::appTitles[static_cast<std::size_t>(GlobalsManager::selectedAppID)]);
}

// An option other than the three known ones changes nothing and keeps the dialog open.
void RateManager::RateHandler(std::string rateOption) {
  if (rateOption != "yes" && rateOption != "maybe" && rateOption != "no") return;
  UsageAnalytics::LogAction("actionRate", "button", rateOption);
  const std::string remind = rateOption == "maybe" ? "maybe" : "no";
  GlobalsManager::rateRemind = remind;
  GlobalsManager::prefsRateRemind.Write(remind);
  if (rateOption == "yes") GlobalsManager::OpenRateUrl();
  LoadScene("start");
}

MOTMOT_REGISTER(RateManager) {
  Screen::Register<RateManager>("RateManager")
      .Handler("RateHandler", &RateManager::RateHandler)
      .Object("appTitle", &RateManager::appTitle);
}
