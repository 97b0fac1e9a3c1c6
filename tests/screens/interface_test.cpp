// The interface language: the settings row "Interface" stepping through English,
// "as the system" and the other languages, the screens it opens in that language,
// the row's label in the system's language too, and a stored value that is no language.
#include <string>
#include <vector>

#include "HubState.h"
#include "ScreenTest.h"
#include "core/InterfaceLanguage.h"
#include "core/PrefKey.h"
#include "engine/Resources.h"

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

// An Arabic screen is its left-to-right layout drawn mirrored: each object where
// its mirror image is, the arrows pointing the other way, bars filling from the
// right; the layout as written (what the code positions) is the same.
TEST_F(InterfaceTest, TheStartScreenALearnCardAndTheQuizAreMirroredInArabic) {
  struct Case {
    const char* scene;
    int section;  // chosen before the scene opens (0: none)
    std::vector<const char*> objects;
  };
  const std::vector<Case> cases = {
      {"start", 0, {"btnOpenMenu", "groupTopBar/btnPrizes", "panelProgress", "rowLearn/btnLearn", "txtProgressTitle"}},
      {"learn", 1, {"btnBack", "btnNext", "btnPrev", "imgWord", "txtWord", "emptyBar", "progressBar"}},
      {"gameQuiz", 2, {"groupTop/btnBack", "groupCard1", "groupCard4", "txtPanel"}},
  };
  for (const Case& c : cases) {
    std::vector<engine::Rect> leftToRight;
    for (const char* language : {"", "ar"}) {
      SCOPED_TRACE(std::string(c.scene) + " " + language);
      ScreenTest::SetUp();
      ChooseInterface(language);
      ApplyInterfaceLanguage();
      if (c.section) ChooseFirstCategory(c.section);
      Open(c.scene);
      ASSERT_EQ(Scene(), c.scene);
      for (std::size_t i = 0; i < c.objects.size(); ++i) {
        SCOPED_TRACE(c.objects[i]);
        engine::GameObject* o = engine::Find(c.objects[i]);
        ASSERT_NE(o, nullptr);
        const engine::Rect drawn = o->WorldRect();
        if (std::string(language).empty()) {
          leftToRight.push_back(drawn);
          continue;
        }
        EXPECT_NEAR(drawn.x, engine::kCanvasWidth - leftToRight[i].x - leftToRight[i].w, 0.5);
        EXPECT_NEAR(drawn.y, leftToRight[i].y, 0.5);
        EXPECT_NEAR(drawn.w, leftToRight[i].w, 0.5);
        EXPECT_NEAR(o->LayoutRect().x, leftToRight[i].x, 0.5);
      }
      if (std::string(language).empty()) continue;
      if (std::string(c.scene) == "start") {
        // The play triangles of the rows point the way the rows read.
        EXPECT_EQ(engine::Find("imgLearnGlyph")->GetComponent<engine::Image>()->sprite.file,
                  engine::Resources::LoadSprite("ui/icon-play-left").file);
      }
      if (std::string(c.scene) != "learn") continue;
      // On the learn card the way on is now the arrow on the left, pointing left.
      EXPECT_LT(engine::Find("btnNext")->WorldRect().x, engine::Find("btnPrev")->WorldRect().x);
      EXPECT_EQ(engine::Find("imgNextIcon")->GetComponent<engine::Image>()->sprite.file,
                engine::Resources::LoadSprite("ui/icon-prev").file);
    }
  }
}

}  // namespace
