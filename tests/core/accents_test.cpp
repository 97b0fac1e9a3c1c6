// Letters without their accents, as the spelling game's accent-tolerant typing
// compares them.
#include <gtest/gtest.h>

#include <string>

#include "core/AccentTable.h"
#include "core/Accents.h"
#include "engine/Utf8.h"

namespace {

TEST(Accents, AccentedLettersLoseTheirAccentsAndLettersOfTheirOwnStay) {
  const struct {
    const char* letters;
    char32_t plain;
  } cases[] = {
      {"éèêë", U'e'}, {"ç", U'c'}, {"àâä", U'a'}, {"îï", U'i'}, {"ôö", U'o'}, {"ùûü", U'u'}, {"ÿ", U'y'},
      {"ÉÈ", U'E'},   {"Ç", U'C'}, {"ñ", U'n'},   {"ș", U's'},
  };
  for (const auto& c : cases)
    for (char32_t letter : engine::DecodeUtf8(c.letters))
      EXPECT_EQ(WithoutAccents(letter), c.plain) << engine::EncodeUtf8(std::u32string(1, letter));
  for (char32_t own : engine::DecodeUtf8("eœæßøł'- 猫"))
    EXPECT_EQ(WithoutAccents(own), own) << engine::EncodeUtf8(std::u32string(1, own));
}

// The page folds with the generated table instead of ICU: both give the same base
// letter for every code point of the Basic Multilingual Plane (surrogates aside).
TEST(Accents, TheGeneratedTableAgreesWithIcu) {
  int differences = 0;
  for (char32_t c = 0; c <= 0xFFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    if (BaseLetterFromTable(c) != WithoutAccents(c) && ++differences <= 5)
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c) << ": the table gives U+"
                    << static_cast<unsigned>(BaseLetterFromTable(c)) << ", ICU U+"
                    << static_cast<unsigned>(WithoutAccents(c));
  }
  EXPECT_EQ(differences, 0);
}

}  // namespace
