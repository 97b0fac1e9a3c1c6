// The command line: good options set what they name, bad ones give one clear line.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/Options.h"

TEST(OptionsTest, GoodOptionsSetWhatTheyName) {
  // The lone "-" after --script has to be taken as that option's value, although it starts like an
  // option. Every value is a separate argument, and "1920x1080" is split at the x into 1920 and
  // 1080.
  ParsedOptions p = ParseOptions({"--headless", "--script", "-", "--data-dir", "/tmp/d", "--seed", "42",
                                  "--system-language", "fr", "--no-cloud", "--window", "1920x1080", "--scene", "gallery"});
  // Stops here on a refused line, because the fields checked below mean nothing then.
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
  // An empty line is accepted and leaves the default first scene.
  EXPECT_EQ(ParseOptions({}).options.firstScene, "boot");
}

TEST(OptionsTest, BadOptionsAreRefusedWithOneLine) {
  // The rows cover missing, malformed and out-of-range values, an empty directory and an unknown
  // option. --headless is fine beside --script above but is refused when it stands alone.
  const std::vector<std::vector<std::string>> bad = {
      {"--window", "big"},   {"--window", "10x10"},     {"--window"},        {"--seed", "-1"},
      {"--seed", "1e3"},     {"--system-language", "french"}, {"--frobnicate"}, {"--script", "x.txt"},
      {"--headless"},        {"--data-dir"},            {"--data-dir", ""},  {"--scene"},
  };
  for (const auto& args : bad) {
    ParsedOptions p = ParseOptions(args);
    // args[0] names the failing row, so each row needs at least one argument.
    EXPECT_NE(p.error, "") << args[0];
    EXPECT_EQ(p.error.find('\n'), std::string::npos) << p.error;
  }
}

TEST(OptionsTest, DataDirectoryFollowsXdgThenHome) {
  // The last argument, 1, overwrites a value inherited from the environment the tests run in. The
  // variable is then removed so that HOME decides.
  setenv("XDG_DATA_HOME", "/xdg", 1);
  EXPECT_EQ(DefaultDataDir(), "/xdg/motmot");
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", "/home/player", 1);
  EXPECT_EQ(DefaultDataDir(), "/home/player/.local/share/motmot");
}

TEST(OptionsTest, HelpAndVersionAnswerWhateverElseTheLineHolds) {
  // Help must win on either side of a bad option: "--help --frobnicate" gives no error.
  const std::vector<std::vector<std::string>> help = {{"--help"}, {"-h"}, {"--headless", "--help"}, {"--help", "--frobnicate"}};
  for (const auto& args : help) {
    ParsedOptions p = ParseOptions(args);
    EXPECT_TRUE(p.help) << args.size();
    EXPECT_EQ(p.error, "");
  }
  ParsedOptions version = ParseOptions({"--version", "--window", "big"});
  EXPECT_TRUE(version.version);
  EXPECT_EQ(version.error, "");
  const std::string text = VersionText();
  // Cuts off the 7 characters of "motmot " and the final newline. "motmot 1.2.3\n" has 13
  // characters, so 13 - 8 = 5 remain: "1.2.3".
  const std::string number = text.substr(7, text.size() - 8);
  EXPECT_EQ(text, "motmot " + number + "\n");
  EXPECT_EQ(std::count(number.begin(), number.end(), '.'), 2) << text;
  EXPECT_EQ(number.find_first_not_of("0123456789."), std::string::npos) << text;
}

// The usage is the README's command-line section: every option the parser takes is in it.
TEST(OptionsTest, TheUsageListsEveryOption) {
  const std::string usage = UsageText();
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // check.
  EXPECT_EQ(usage.rfind("motmot [options]\n", 0), 0u) << usage;
  for (const char* option : {"--headless", "--script", "--data-dir", "--seed", "--system-language", "--no-cloud",
                             "--window", "--exit-after-first-frame", "--scene", "--resources", "--scenes",
                             "--packages", "--help", "--version", "motmot push", "motmot export", "motmot import"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
}
