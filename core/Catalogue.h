// The built-in catalogue as embedded at build time: the 100 words of the category
// "Animals" with their names in twelve languages, and the pronunciation table the
// recordings were made from. Parsed once, on first use.
#pragma once
#include <string>
#include <vector>

#include "core/Records.h"

namespace Catalogue {

// The catalogue words in id order, with wordType 1, categoryID 1 and no progress.
const std::vector<Word>& Words();
// The name field of `word` in the language with that code ("fr", "sp", ...), or
// nullptr for an unknown code.
const std::string* NameIn(const Word& word, const std::string& languageCode);
// The text a recording of word `id` in language `languageCode` says: the
// pronunciation table's text where it has one, otherwise the written name ("" when
// the word has no name in that language or does not exist).
std::string PronunciationOf(int id, const std::string& languageCode);
// The grammatical gender of the French name of catalogue word or picture-scene
// object `id`: "m", "f", or "" for an id neither holds.
std::string FrenchGenderOf(int id);

// Side of the unscaled picture-scene marker in canvas units: an object's scale is
// the size of its marker over this, in the frame where the background fills the
// 2560 x 1440 canvas (see core/data/README.md).
inline constexpr float kPictureSceneMarkerSize = 100;
// The built-in picture-scene objects in table order, with no progress.
const std::vector<WordPremium>& PictureSceneObjects();

}  // namespace Catalogue
