// The translation rule of the learning screens (see Translation.h).
#include "learn/Translation.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "engine/Object.h"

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

bool IsBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

}  // namespace

std::string TranslationOf(const Word& word) {
  auto phone = std::find_if(kPhoneTranslations.begin(), kPhoneTranslations.end(),
                            [](const PhoneTranslation& t) { return GlobalsManager::phoneLanguage == t.phoneLanguage; });
  if (phone == kPhoneTranslations.end()) return word.wordNameEn;
  const std::string& name = word.*(phone->name);
  if (IsBlank(name) || GlobalsManager::appLanguage == phone->appLanguage) return word.wordNameEn;
  return name;
}

void ShowTranslation(engine::GameObject& label, const Word& word) {
  label.GetComponent<engine::Text>()->text = TranslationOf(word);
  label.SetActive(true);
}
