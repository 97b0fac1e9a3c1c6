// The twelve languages of a word's names (see WordLanguages.h).
#include "core/WordLanguages.h"

#include <algorithm>

namespace {

// One constant table, in display order, feeds both functions: one hands out the whole array by
// reference, the other scans it and returns a pointer into it. The table has static storage, so
// those references and pointers stay valid for the whole run.
constexpr std::array<TranslationLanguage, kTranslationLanguages> kLanguages{{
    {"en", "En", "wordNameEn", "English"},
    {"sp", "Sp", "wordNameSp", "Español"},
    {"de", "De", "wordNameDe", "Deutsch"},
    {"fr", "Fr", "wordNameFr", "Français"},
    {"it", "It", "wordNameIt", "Italiano"},
    {"ru", "Ru", "wordNameRu", "Русский"},
    {"tr", "Tr", "wordNameTr", "Türkçe"},
    {"po", "Po", "wordNamePo", "Polski"},
    {"jp", "Jp", "wordNameJp", "日本語"},
    {"ch", "Ch", "wordNameCh", "中文"},
    {"hi", "Hi", "wordNameHi", "हिन्दी"},
    {"ar", "Ar", "wordNameAr", "العربية"},
}};

}  // namespace

const std::array<TranslationLanguage, kTranslationLanguages>& TranslationLanguages() { return kLanguages; }

// Codes are compared in full and by case: "sp" finds the second entry, while "es" or "SP" gives
// nullptr.
const TranslationLanguage* FindTranslationLanguage(std::string_view code) {
  auto found = std::find_if(kLanguages.begin(), kLanguages.end(),
                            [code](const TranslationLanguage& l) { return code == l.code; });
  return found == kLanguages.end() ? nullptr : &*found;
}
