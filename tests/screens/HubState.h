// The shared state the start screen leaves behind when a mode of the first
// category is chosen, for screen tests and benchmarks that open a screen directly.
#pragma once
#include <string>

#include "core/GlobalsManager.h"

// The language for `phoneLanguage`, catalogue and missions built, category 1 and
// `section` selected, 20 coins.
inline void ChooseFirstCategory(int section, const std::string& phoneLanguage = "en") {
  GlobalsManager::phoneLanguage = phoneLanguage;
  GlobalsManager::ChooseAppLanguage();
  GlobalsManager::InitCategory();
  GlobalsManager::InitVocabulary();
  GlobalsManager::InitMissions();
  GlobalsManager::selectedCategoryID = 1;
  GlobalsManager::selectedSection = section;
  GlobalsManager::totalCoins = 20;
}
