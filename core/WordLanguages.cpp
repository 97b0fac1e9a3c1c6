// The twelve languages of a word's names (see WordLanguages.h).
#include "core/WordLanguages.h"

#include <algorithm>

namespace {

// Holds the language table and looks rows up by code or by ISO code. Both finders hand a pointer
// to member to FindBy, which scans the rows in order and gives the first match or nullptr. The two
// codes are not interchangeable: Polish is "po" in one column and "pl" in the other. Results point
// into this constant table, so they stay valid for the whole run and are not to be freed.
constexpr std::array<TranslationLanguage, kTranslationLanguages> kLanguages{{
    {"en", "En", "wordNameEn", "English", "en"},
    {"sp", "Sp", "wordNameSp", "Español", "es"},
    {"de", "De", "wordNameDe", "Deutsch", "de"},
    {"fr", "Fr", "wordNameFr", "Français", "fr"},
    {"it", "It", "wordNameIt", "Italiano", "it"},
    {"ru", "Ru", "wordNameRu", "Русский", "ru"},
    {"tr", "Tr", "wordNameTr", "Türkçe", "tr"},
    {"po", "Po", "wordNamePo", "Polski", "pl"},
    {"jp", "Jp", "wordNameJp", "日本語", "ja"},
    {"ch", "Ch", "wordNameCh", "中文", "zh"},
    {"hi", "Hi", "wordNameHi", "हिन्दी", "hi"},
    {"ar", "Ar", "wordNameAr", "العربية", "ar"},
}};

// The language whose `field` is `value`, or none.
template <typename Field>
const TranslationLanguage* FindBy(Field TranslationLanguage::*field, std::string_view value) {
  // As value is a string_view, == compares the characters and not the addresses of the const char*
  // fields; the match is exact, including case.
  auto found = std::find_if(kLanguages.begin(), kLanguages.end(),
                            [&](const TranslationLanguage& l) { return value == l.*field; });
  return found == kLanguages.end() ? nullptr : &*found;
}

}  // namespace

const std::array<TranslationLanguage, kTranslationLanguages>& TranslationLanguages() { return kLanguages; }

const TranslationLanguage* FindTranslationLanguage(std::string_view code) { return FindBy(&TranslationLanguage::code, code); }

const TranslationLanguage* FindLanguageByIso(std::string_view iso) { return FindBy(&TranslationLanguage::iso, iso); }
