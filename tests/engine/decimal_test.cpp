// Decimal numbers read whole and written shortest, as every build reads and writes them.
#include <gtest/gtest.h>

#include "engine/Decimal.h"

namespace {

// Runs ParseDecimal over texts it must take or refuse, then uses it to read back what ShortestText
// writes, so the second test relies on the first.
TEST(Decimal, ReadsWholeFiniteDecimalsOnly) {
  const struct {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"1.5", true, 1.5},   {"-2", true, -2}, {"0.25", true, 0.25}, {"1e3", true, 1000},
      {"", false, 0},       {" 1", false, 0}, {"1 ", false, 0},     {"+1", false, 0},
      {"0x10", false, 0},   {"inf", false, 0}, {"nan", false, 0},   {"1e999", false, 0},
      {"1.5x", false, 0},
  };
  for (const auto& c : cases) {
    double out = -99;
    EXPECT_EQ(engine::ParseDecimal(c.text, out), c.ok) << '"' << c.text << '"';
    // The value is compared only after a success; what a refused text leaves in out is not
    // checked.
    if (c.ok) EXPECT_DOUBLE_EQ(out, c.value) << c.text;
  }
  float f = 0;
  EXPECT_TRUE(engine::ParseDecimal("0.1", f));
  EXPECT_EQ(f, 0.1f);
}

TEST(Decimal, WritesTheShortestTextThatReadsBack) {
  EXPECT_EQ(engine::ShortestText(0.1f), "0.1");
  EXPECT_EQ(engine::ShortestText(2.5f), "2.5");
  EXPECT_EQ(engine::ShortestText(-3.0f), "-3");
  // The values include a third, which no finite decimal equals, and 16777216, which is 2 to the
  // 24th, where floats stop holding every whole number; each must come back exactly, without
  // tolerance.
  for (float value : {1.0f / 3, 123456.7f, 1e-7f, 16777216.0f}) {
    float back = 0;
    ASSERT_TRUE(engine::ParseDecimal(engine::ShortestText(value), back)) << engine::ShortestText(value);
    EXPECT_EQ(back, value) << engine::ShortestText(value);
  }
}

}  // namespace
