// The translation line under a word on the learning screens: the word's name in
// the phone's language, or its English name when that name is blank or when the
// phone speaks the language being learnt.
#pragma once
#include <string>

#include "core/GlobalsManager.h"
#include "engine/Object.h"

// True when `text` holds nothing but white space (Unicode's, not only ASCII's).
bool IsBlankName(const std::string& text);
// The text of the translation line for `word`.
std::string TranslationOf(const Word& word);
// Shows the translation line of `word` in `label` and makes the label visible.
void ShowTranslation(engine::GameObject& label, const Word& word);
