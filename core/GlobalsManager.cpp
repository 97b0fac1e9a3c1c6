// The shared state's return to its initial values, for tests that start each case
// from a holder as the process first sees it.
#include "core/GlobalsManager.h"

void GlobalsManager::ResetForTests() {
  selectedAppID = 11;
  useCloudServices = false;
  wordSoundStatus = 1;
  systemSoundStatus = 1;
  vibrationStatus = 1;
  phoneLanguage.clear();
  appLanguage.clear();
  appLanguageText.clear();
  soundFolder.clear();
  fieldLanguage.clear();
  points = 0;
  totalCoins = 0;
  countPrizes = 4;
  rateRemind.clear();
  rateCounter = 1;
  wordList = {};
  categoryList = {};
  missionList = {};
  wordPremiumList = {};
  appGroupList = {};
  wordLearntList = {};
  wordFallList = {};
  wordQuizList = {};
  wordPremiumLearntList = {};
  selectedCategoryID = 0;
  selectedSection = 0;
  selectedGameType = 0;
  premiumGroup = 0;
  selectedPlayPremiumWord = nullptr;
  currentAssetPackage = nullptr;
  loadedAssetPackages = {};
  practiceMorePremium = 0;
  getReward = false;
  resumeReady = false;
  resourcePath = "words";
  resourcePremiumPath = "wordsPremium";
  _random.Reset();
}
