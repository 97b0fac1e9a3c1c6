// The command line: good options set what they name, bad ones give one clear line.
#include <gtest/gtest.h>

#include "app/Options.h"

TEST(OptionsTest, GoodOptionsSetWhatTheyName) {
  // Values follow their options as separate elements. A lone "-" is accepted as the script value,
  // and 1920x1080 is split at the x into width and height.
  ParsedOptions p = ParseOptions({"--headless", "--script", "-", "--data-dir", "/tmp/d", "--seed", "42",
                                  "--system-language", "fr", "--no-cloud", "--window", "1920x1080", "--scene", "gallery"});
  ASSERT_EQ(p.error, "");
  EXPECT_TRUE(p.options.headless);
  EXPECT_EQ(p.options.script, "-");
  EXPECT_EQ(p.options.dataDir, "/tmp/d");
  EXPECT_EQ(p.options.seed, 42u);
  EXPECT_EQ(p.options.systemLanguage, "fr");
  EXPECT_TRUE(p.options.noCloud);
  EXPECT_EQ(p.options.windowWidth, 1920);
  EXPECT_EQ(p.options.windowHeight, 1080);
  EXPECT_EQ(p.options.firstScene, "gallery");
  EXPECT_EQ(ParseOptions({}).options.firstScene, "boot");
}

TEST(OptionsTest, BadOptionsAreRefusedWithOneLine) {
  // Each row is refused for a missing value, a malformed one, an unknown name or a combination:
  // --headless fails alone here but passes above, where --script comes with it.
  const std::vector<std::vector<std::string>> bad = {
      {"--window", "big"},   {"--window", "10x10"},     {"--window"},        {"--seed", "-1"},
      {"--seed", "1e3"},     {"--system-language", "french"}, {"--frobnicate"}, {"--script", "x.txt"},
      {"--headless"},        {"--data-dir"},            {"--data-dir", ""},  {"--scene"},
  };
  for (const auto& args : bad) {
    ParsedOptions p = ParseOptions(args);
    EXPECT_NE(p.error, "") << args[0];
    EXPECT_EQ(p.error.find('\n'), std::string::npos) << p.error;
  }
}

TEST(OptionsTest, DataDirectoryFollowsXdgThenHome) {
  // The last argument 1 makes setenv overwrite a value already there. The changes outlive this
  // test within the process, so XDG_DATA_HOME must be unset before the HOME fallback can show.
  setenv("XDG_DATA_HOME", "/xdg", 1);
  EXPECT_EQ(DefaultDataDir(), "/xdg/motmot");
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", "/home/player", 1);
  EXPECT_EQ(DefaultDataDir(), "/home/player/.local/share/motmot");
}
