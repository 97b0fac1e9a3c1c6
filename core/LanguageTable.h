// The built-in table of taught languages by app number: which language each app
// of the family teaches, with its names, recording folder and word field.
#pragma once
#include <string>
#include <vector>

struct LanguageRow {
  std::vector<int> appNumbers;
  std::string appLanguage;      // two-letter code ("fr")
  std::string appLanguageText;  // upper-case English name ("FRENCH")
  std::string soundFolder;      // "soundsFr"
  std::string fieldLanguage;    // name of the Word field with the display name ("wordNameFr")
};

// The rows in the order they are tested.
const std::vector<LanguageRow>& LanguageTable();
// The first row whose app numbers hold appID, or nullptr.
const LanguageRow* LanguageOfApp(int appID);
// The row used when no language is set at all.
const LanguageRow& FallbackLanguage();
