// Letters without their accents, as the spelling game's accent-tolerant typing
// compares them.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
