// The translation line under a word. The player picks its language on the settings
// screen, or leaves it to the system: then the learning screens (flash cards, their
// result, my words) show the word in the phone's language, or in English when that
// name is blank or the phone speaks the language being learnt, and the picture-scene
// and game result screens show English, hidden while English is being learnt.
#pragma once
#include <string>

#include "core/Records.h"
#include "core/WordLanguages.h"
#include "engine/Object.h"

// The language chosen on the settings screen: one of the codes, or "" for "as the
// system" (also what a stored value that is no code reads as).
std::string ChosenTranslation();
void ChooseTranslation(const std::string& code);

// What "as the system" means on a screen.
enum class SystemTranslation {
  PhoneLanguage,  // the flash cards, their result, my words
  English,        // picture-scene learning and its result, the game results
};

// True when `text` holds nothing but white space (Unicode's, not only ASCII's).
bool IsBlankName(const std::string& text);
// The text of the translation line for `word`; "" when the line is not shown.
std::string TranslationOf(const Word& word, SystemTranslation system = SystemTranslation::PhoneLanguage);
std::string TranslationOf(const WordPremium& word, SystemTranslation system = SystemTranslation::English);
// Shows the translation line of `word` in `label`, or hides the label when it has none.
void ShowTranslation(engine::GameObject& label, const Word& word,
                     SystemTranslation system = SystemTranslation::PhoneLanguage);
void ShowTranslation(engine::GameObject& label, const WordPremium& word,
                     SystemTranslation system = SystemTranslation::English);
