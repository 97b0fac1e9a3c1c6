// The translation rule of the learning screens (see Translation.h).
#include "learn/Translation.h"

#include <algorithm>
#include <array>

#include "engine/Object.h"
#include "engine/Utf8.h"

namespace {

// A phone language that has its own name field, with the code the same language
// has when it is the language being learnt.
struct PhoneTranslation {
  const char* phoneLanguage;
  const char* appLanguage;
  std::string Word::*name;
};

constexpr std::array<PhoneTranslation, 7> kPhoneTranslations{{
    {"fr", "fr", &Word::wordNameFr},
    {"de", "de", &Word::wordNameDe},
    {"it", "it", &Word::wordNameIt},
    {"pl", "po", &Word::wordNamePo},
    {"ru", "ru", &Word::wordNameRu},
    {"es", "sp", &Word::wordNameSp},
    {"tr", "tr", &Word::wordNameTr},
}};

// White space as Unicode counts it: the ASCII spaces and controls, the no-break
// spaces and the typographic spaces of the wider scripts.
bool IsWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

bool IsBlankName(const std::string& text) {
  const std::u32string codes = engine::DecodeUtf8(text);
  return std::all_of(codes.begin(), codes.end(), IsWhiteSpace);
}

std::string TranslationOf(const Word& word) {
  auto phone = std::find_if(kPhoneTranslations.begin(), kPhoneTranslations.end(),
                            [](const PhoneTranslation& t) { return GlobalsManager::phoneLanguage == t.phoneLanguage; });
  if (phone == kPhoneTranslations.end()) return word.wordNameEn;
  const std::string& name = word.*(phone->name);
  if (IsBlankName(name) || GlobalsManager::appLanguage == phone->appLanguage) return word.wordNameEn;
  return name;
}

void ShowTranslation(engine::GameObject& label, const Word& word) {
  label.GetComponent<engine::Text>()->text = TranslationOf(word);
  label.SetActive(true);
}
