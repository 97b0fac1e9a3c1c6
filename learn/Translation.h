// The translation line under a word on the learning screens: the word's name in
// the phone's language, or its English name when that name is blank or when the
// phone speaks the language being learnt.
#pragma once
#include <string>

#include "core/GlobalsManager.h"
#include "engine/Object.h"

// The text of the translation line for `word`.
std::string TranslationOf(const Word& word);
// Shows the translation line of `word` in `label` and makes the label visible.
void ShowTranslation(engine::GameObject& label, const Word& word);
