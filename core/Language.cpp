// The taught language: the table by app number, the start-up choice and the
// display name of a word in the taught language, with the gender line of French
// names whose article does not show it.
#include <algorithm>
#include <string_view>

#include "core/Catalogue.h"
#include "core/GlobalsManager.h"
#include "core/LanguageTable.h"
#include "core/Packages.h"

const std::vector<LanguageRow>& LanguageTable() {
  static const std::vector<LanguageRow> table = {
      {{0, 1, 6, 13, 15, 19, 20, 26, 31, 36, 40, 48, 52, 53, 54, 55, 56, 57}, "en", "ENGLISH", "soundsEn", "wordNameEn"},
      {{59, 65, 72, 79, 80, 81}, "sp", "SPANISH", "soundsSp", "wordNameSp"},
      {{3, 8, 11, 14, 17, 22, 24, 29, 32, 35}, "fr", "FRENCH", "soundsFr", "wordNameFr"},
      {{2, 7, 10, 16, 21, 27, 28, 33, 37, 51}, "de", "GERMAN", "soundsDe", "wordNameDe"},
      {{4, 9, 12, 18, 23, 25, 30, 34, 38, 46}, "tr", "TURKISH", "soundsTr", "wordNameTr"},
      {{5, 39, 41, 42, 43, 44, 45, 47}, "ru", "RUSSIAN", "soundsRu", "wordNameRu"},
      {{58}, "ch", "CHINESE", "soundsCh", "wordNameCh"},
  };
  return table;
}

const LanguageRow* LanguageOfApp(int appID) {
  for (const LanguageRow& row : LanguageTable())
    if (std::find(row.appNumbers.begin(), row.appNumbers.end(), appID) != row.appNumbers.end()) return &row;
  return nullptr;
}

const LanguageRow& FallbackLanguage() { return LanguageTable().front(); }

namespace {

void SetLanguageFields(const LanguageRow& row) {
  GlobalsManager::appLanguage = row.appLanguage;
  GlobalsManager::appLanguageText = row.appLanguageText;
  GlobalsManager::soundFolder = row.soundFolder;
  GlobalsManager::fieldLanguage = row.fieldLanguage;
}

void ReadStoredLanguage() {
  GlobalsManager::appLanguage = GlobalsManager::prefsAppLanguage.Read();
  GlobalsManager::appLanguageText = GlobalsManager::prefsAppLanguageText.Read();
  GlobalsManager::soundFolder = GlobalsManager::prefsSoundFolder.Read();
  GlobalsManager::fieldLanguage = GlobalsManager::prefsFieldLanguage.Read();
}


// A field name that names no field reads the English name, as with no language set.
template <class Record>
std::string DisplayName(const Record& word) {
  const std::string* name = WordNameField(word, GlobalsManager::fieldLanguage);
  return name ? *name : word.wordNameEn;
}

}  // namespace

void GlobalsManager::GetAppLanguage() {
  const LanguageRow* row = LanguageOfApp(selectedAppID);
  if (!row) return;
  SetLanguageFields(*row);
  prefsAppLanguage.Write(row->appLanguage);
  prefsAppLanguageText.Write(row->appLanguageText);
  prefsSoundFolder.Write(row->soundFolder);
  prefsFieldLanguage.Write(row->fieldLanguage);
}

// An app number outside the table with nothing stored leaves no language; the game
// then teaches English for this run, without storing that choice.
void GlobalsManager::ChooseAppLanguage() {
  if (prefsAppLanguage.Read().empty())
    GetAppLanguage();
  else
    ReadStoredLanguage();
  if (appLanguage.empty()) SetLanguageFields(FallbackLanguage());
}

std::string GlobalsManager::GetWordName(const Word& word) { return DisplayName(word); }

namespace {

// "une abeille" for "l'abeille" (f), "masculin pluriel" for "les cheveux" (m); empty
// for a name whose article already shows its gender.
std::string FrenchGenderLine(const std::string& name, const std::string& gender) {
  constexpr std::string_view kElided = "l'";
  constexpr std::string_view kPlural = "les ";
  if (GlobalsManager::fieldLanguage != "wordNameFr" || (gender != "m" && gender != "f")) return "";
  if (name.starts_with(kElided)) return (gender == "m" ? "un " : "une ") + name.substr(kElided.size());
  if (name.starts_with(kPlural)) return gender == "m" ? "masculin pluriel" : "féminin pluriel";
  return "";
}

}  // namespace

// The gender comes from the built-in table by id for the built-in category, and
// from its package's manifest for a downloaded one.
std::string GlobalsManager::GetWordGenderLine(const Word& word) {
  constexpr int kBuiltInCategoryID = 1;
  return FrenchGenderLine(word.wordNameFr, word.categoryID == kBuiltInCategoryID
                                               ? Catalogue::FrenchGenderOf(word.wordID)
                                               : packages::FrenchGenderOf(word.categoryID, word.wordID));
}

std::string GlobalsManager::GetPremiumWordGenderLine(const WordPremium& word) {
  return FrenchGenderLine(word.wordNameFr, Catalogue::FrenchGenderOf(word.wordID));
}

std::string GlobalsManager::GetPremiumWordName(const WordPremium& word) { return DisplayName(word); }
