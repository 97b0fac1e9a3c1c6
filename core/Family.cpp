// The family of sibling apps: each app number's title, store package id and one-line
// text, the groups of siblings each app promotes, and the rating link of this app.
// An app teaches the language the language table gives its number; numbers in no
// row of that table hold no app (empty entries).
#include <cctype>

#include "core/GlobalsManager.h"
#include "core/LanguageTable.h"
#include "core/PageOpener.h"
#include "engine/Log.h"

namespace {

constexpr int kFamilySize = 81;
// Apps 0 to 34 promote their siblings.
constexpr int kPromotingApps = 35;
constexpr const char* kStoreAppLink = "market://details?id=";
constexpr const char* kStoreWebPage = "https://play.google.com/store/apps/details?id=";
constexpr const char* kDownloadReferrer = "&referrer=utm_source%3Dappdownload";

// "FRENCH" → "French".
std::string TitleCase(const std::string& upper) {
  std::string name = upper;
  for (std::size_t i = 1; i < name.size(); ++i) name[i] = static_cast<char>(std::tolower(name[i]));
  return name;
}

std::string Lower(const std::string& text) {
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(std::tolower(c));
  return lower;
}

// One entry per app number, made from the language the number teaches.
template <class Entry>
std::vector<std::string> FamilyColumn(Entry entry) {
  std::vector<std::string> column(kFamilySize);
  for (int app = 0; app < kFamilySize; ++app)
    if (const LanguageRow* row = LanguageOfApp(app)) column[static_cast<std::size_t>(app)] = entry(app, *row);
  return column;
}

// An app promotes one sibling of every other language it does not teach: the
// first app of that language's row.
std::vector<int> SiblingsOf(const LanguageRow& own) {
  std::vector<int> siblings;
  for (const LanguageRow& row : LanguageTable())
    if (row.appLanguage != own.appLanguage) siblings.push_back(row.appNumbers.front());
  return siblings;
}

bool HasApp(int appID) { return appID >= 0 && appID < static_cast<int>(GlobalsManager::appAndroidIds.size()); }

}  // namespace

const std::vector<std::string> GlobalsManager::appTitles =
    FamilyColumn([](int, const LanguageRow& row) { return "Motmot " + TitleCase(row.appLanguageText); });

const std::vector<std::string> GlobalsManager::appAndroidIds = FamilyColumn(
    [](int app, const LanguageRow& row) { return "com.motmot." + Lower(row.appLanguageText) + "_" + std::to_string(app); });

const std::vector<std::string> GlobalsManager::appText = FamilyColumn([](int, const LanguageRow& row) {
  return "Learn " + TitleCase(row.appLanguageText) + " words with pictures, games and recordings.";
});

void GlobalsManager::InitAppGroups() {
  appGroupList.clear();
  for (int app = 0; app < kPromotingApps; ++app)
    if (const LanguageRow* row = LanguageOfApp(app)) appGroupList.push_back(std::make_shared<AppGroup>(app, SiblingsOf(*row)));
}

std::shared_ptr<AppGroup> GlobalsManager::GetSelectedAppGroup(int appID) {
  for (const auto& group : appGroupList)
    if (group->appID == appID) return group;
  return nullptr;
}

void GlobalsManager::OpenRateUrl() {
  if (!HasApp(selectedAppID) || appAndroidIds[static_cast<std::size_t>(selectedAppID)].empty()) {
    engine::Log("GlobalsManager: app " + std::to_string(selectedAppID) + " has no store page to rate");
    return;
  }
  OpenPage(kStoreAppLink + appAndroidIds[static_cast<std::size_t>(selectedAppID)]);
}

bool GlobalsManager::IsFamilyApp(int appID) {
  if (HasApp(appID) && !appAndroidIds[static_cast<std::size_t>(appID)].empty()) return true;
  engine::Log("GlobalsManager: app " + std::to_string(appID) + " is not in the family catalogue");
  return false;
}

void GlobalsManager::OpenStorePage(int appID) {
  if (!IsFamilyApp(appID)) return;
  OpenPage(kStoreWebPage + appAndroidIds[static_cast<std::size_t>(appID)] + kDownloadReferrer);
}
