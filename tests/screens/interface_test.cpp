// The interface language: the settings row "Interface" stepping through English,
// "as the system" and the other languages, the screens it opens in that language,
// the row's label in the system's language too, and a stored value that is no language.
#include <string>

#include "ScreenTest.h"
#include "core/InterfaceLanguage.h"
#include "core/PrefKey.h"

namespace {

class InterfaceTest : public ScreenTest {
 protected:
  void OpenSettingsIn(const std::string& choice) {
    ChooseInterface(choice);
    ApplyInterfaceLanguage();
    Open("settings");
  }
};

TEST_F(InterfaceTest, EnglishUnlessChosenWhateverTheSystemSpeaks) {
  services_->systemLanguage = "de";
  OpenSettingsIn("");
  EXPECT_EQ(TextOf("txtTitle"), "Settings");
  EXPECT_EQ(TextOf("txtInterface"), "English");
  // A player who reads no English finds the row by its word in the system's language.
  EXPECT_EQ(TextOf("txtInterfaceLabel"), "Interface · Oberfläche");
  EXPECT_EQ(engine::Prefs().GetString(prefsInterfaceLanguage, "unset"), "");
}

TEST_F(InterfaceTest, TheRowStepsThroughTheChoicesAndOpensTheScreenInEach) {
  services_->systemLanguage = "de";
  OpenSettingsIn("");
  Run("click btnInterfaceNext");
  EXPECT_EQ(prefsInterfaceLanguage.Read(), "system");
  EXPECT_EQ(TextOf("txtTitle"), "Einstellungen");
  EXPECT_EQ(TextOf("txtInterface"), "Wie das System");
  EXPECT_EQ(TextOf("txtInterfaceLabel"), "Oberfläche");
  Run("click btnInterfaceNext");
  EXPECT_EQ(prefsInterfaceLanguage.Read(), "sp");
  EXPECT_EQ(TextOf("txtTitle"), "Ajustes");
  EXPECT_EQ(TextOf("txtInterface"), "Español");
  // Composed texts speak it too.
  Run("click btnWordSoundOn");
  EXPECT_EQ(TextOf("txtMessage"), "La pronunciación está desactivada");
  Run("click btnInterfacePrev");
  Run("click btnInterfacePrev");
  EXPECT_EQ(prefsInterfaceLanguage.Read(), "");
  EXPECT_EQ(TextOf("txtTitle"), "Settings");
  Run("click btnInterfacePrev");  // round to the last
  EXPECT_EQ(prefsInterfaceLanguage.Read(), InterfaceChoices().back());
}

TEST_F(InterfaceTest, AStoredValueThatIsNoLanguageReadsAsEnglishWithOneLogLine) {
  for (const char* stored : {"xx", "system2", "EN"}) {
    SCOPED_TRACE(stored);
    ScreenTest::SetUp();
    engine::Prefs().SetString(prefsInterfaceLanguage, stored);
    ApplyInterfaceLanguage();
    ApplyInterfaceLanguage();
    int lines = 0;
    for (const std::string& line : log_) lines += line.find(std::string("\"") + stored + "\"") != std::string::npos;
    EXPECT_EQ(lines, 1);
    Open("settings");
    EXPECT_EQ(TextOf("txtTitle"), "Settings");
    EXPECT_EQ(InterfaceCode(), "en");
  }
}

TEST_F(InterfaceTest, TheSystemsLanguageWhenItIsNoneOfTheTwelveIsEnglish) {
  services_->systemLanguage = "nl";
  OpenSettingsIn("system");
  EXPECT_EQ(InterfaceCode(), "en");
  EXPECT_EQ(TextOf("txtTitle"), "Settings");
  EXPECT_EQ(TextOf("txtInterfaceLabel"), "Interface");
}

}  // namespace
