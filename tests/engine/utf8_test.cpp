// UTF-8 decoding: valid text in every script survives, anything else reads as U+FFFD per byte.
#include <gtest/gtest.h>

#include "engine/Utf8.h"

TEST(Utf8Test, DecodesAndEncodesEveryScriptOfTheCatalogue) {
  // Between them the texts need sequences of one to four bytes, and a round trip must return the
  // same bytes.
  for (const char* text : {"l'abeille", "пчела", "蜜蜂", "मधुमक्खी", "نحلة", "はち", "pszczoła", "😀"})
    EXPECT_EQ(engine::EncodeUtf8(engine::DecodeUtf8(text)), text) << text;
  EXPECT_EQ(engine::DecodeUtf8("😀"), U"😀");
  EXPECT_EQ(engine::ToUtf16("😀a").size(), 3u) << "a surrogate pair and one unit";
  EXPECT_EQ(engine::FromUtf16(engine::ToUtf16("кот 猫 😀")), "кот 猫 😀");
}

TEST(Utf8Test, BytesThatAreNotUtf8ReadAsReplacementCharacters) {
  // The first literal is split because a hex escape takes in every hex digit that follows, and
  // "\xFFb" would swallow the b.
  struct Case {
    std::string bytes;
    std::u32string decoded;
  } cases[] = {
      {"a\xFF" "b", U"a\uFFFDb"},
      {"\xC3", U"\uFFFD"},                          // cut short
      {"\xC0\xAF", U"\uFFFD\uFFFD"},                // overlong "/"
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},      // a surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xE2\x82", U"\uFFFD\uFFFD"},
  };
  // A bad sequence is not replaced as a whole: the four bytes above U+10FFFF give four replacement
  // characters.
  for (const Case& c : cases) EXPECT_EQ(engine::DecodeUtf8(c.bytes), c.decoded);
  // The expected bytes are U+FFFD in UTF-8.
  EXPECT_EQ(engine::FromUtf16(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD") << "unpaired surrogate";
}
