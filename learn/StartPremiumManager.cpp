// The entry to the picture scenes (see StartPremiumManager.h).
#include "learn/StartPremiumManager.h"

#include "core/GlobalsManager.h"

void StartPremiumManager::LoadPremiumLearn(int categoryID) {
  GlobalsManager::premiumGroup = categoryID;
  LoadScene("learnPremium");
}

void StartPremiumManager::LoadPremiumPlay(int categoryID) {
  GlobalsManager::premiumGroup = categoryID;
  LoadScene("playPremium");
}

MOTMOT_REGISTER(StartPremiumManager) {
  Screen::Register<StartPremiumManager>("StartPremiumManager")
      .Handler("LoadPremiumLearn", &StartPremiumManager::LoadPremiumLearn)
      .Handler("LoadPremiumPlay", &StartPremiumManager::LoadPremiumPlay);
}
