// The twelve languages every word and picture-scene object is named in, in the
// detail card's order: one table for the recordings' codes, the package index's
// name keys, the translation choice of the settings screen and the detail card.
#pragma once
#include <array>
#include <cstddef>
#include <string_view>

struct TranslationLanguage {
  const char* code;        // the recording code ("sp"), which the setting and package names use
  const char* suffix;      // of the detail card's objects ("groupSp")
  const char* field;       // the name field ("wordNameSp")
  const char* nativeName;  // the language's own name, as the settings screen shows it
  const char* iso;         // its ISO 639-1 code: the system's language, the interface catalogue po/<iso>.po
};

inline constexpr std::size_t kTranslationLanguages = 12;

// The twelve, in the detail card's order.
const std::array<TranslationLanguage, kTranslationLanguages>& TranslationLanguages();
// The language of `code`, or nullptr when it is none of the twelve.
const TranslationLanguage* FindTranslationLanguage(std::string_view code);
// The language whose ISO code is `iso` ("ja"), or nullptr.
const TranslationLanguage* FindLanguageByIso(std::string_view iso);
