// The translation line (see Translation.h).
#include "core/Translation.h"

#include <algorithm>

#include "core/GlobalsManager.h"
#include "engine/Utf8.h"

namespace {

// A phone language that has its own name field, with the code the same language
// has in the game (the language being learnt, the setting).
struct PhoneTranslation {
  const char* phoneLanguage;
  const char* code;
};

constexpr std::array<PhoneTranslation, 7> kPhoneTranslations{{
    {"fr", "fr"}, {"de", "de"}, {"it", "it"}, {"pl", "po"}, {"ru", "ru"}, {"es", "sp"}, {"tr", "tr"},
}};

// White space as Unicode counts it: the ASCII spaces and controls, the no-break
// spaces and the typographic spaces of the wider scripts.
bool IsWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The code of the phone's language when the game has a name field for it, else "en".
std::string PhoneCode() {
  auto phone = std::find_if(kPhoneTranslations.begin(), kPhoneTranslations.end(),
                            [](const PhoneTranslation& t) { return GlobalsManager::phoneLanguage == t.phoneLanguage; });
  return phone == kPhoneTranslations.end() ? "en" : phone->code;
}

// The line in language `code`: English instead when that name is blank or is the
// language being learnt; nothing on the English screens while English is learnt.
template <class Record>
std::string LineOf(const Record& word, SystemTranslation system) {
  const std::string chosen = ChosenTranslation();
  const std::string code = !chosen.empty() ? chosen : system == SystemTranslation::PhoneLanguage ? PhoneCode() : "en";
  const std::string* name = WordNameField(word, FindTranslationLanguage(code)->field);
  const bool english = code == "en" || IsBlankName(*name) || code == GlobalsManager::appLanguage;
  if (english && system == SystemTranslation::English && GlobalsManager::appLanguage == "en") return "";
  return english ? word.wordNameEn : *name;
}

template <class Record>
void ShowLine(engine::GameObject& label, const Record& word, SystemTranslation system) {
  const std::string line = TranslationOf(word, system);
  label.GetComponent<engine::Text>()->text = line;
  label.SetActive(!line.empty());
}

}  // namespace

std::string ChosenTranslation() {
  const std::string code = GlobalsManager::prefsTranslationLanguage.Read();
  return FindTranslationLanguage(code) ? code : "";
}

void ChooseTranslation(const std::string& code) {
  GlobalsManager::prefsTranslationLanguage.Write(FindTranslationLanguage(code) ? code : "");
}

bool IsBlankName(const std::string& text) {
  const std::u32string codes = engine::DecodeUtf8(text);
  return std::all_of(codes.begin(), codes.end(), IsWhiteSpace);
}

std::string TranslationOf(const Word& word, SystemTranslation system) { return LineOf(word, system); }
std::string TranslationOf(const WordPremium& word, SystemTranslation system) { return LineOf(word, system); }

void ShowTranslation(engine::GameObject& label, const Word& word, SystemTranslation system) {
  ShowLine(label, word, system);
}
void ShowTranslation(engine::GameObject& label, const WordPremium& word, SystemTranslation system) {
  ShowLine(label, word, system);
}
