// Interface texts: reading PO catalogues, the plural rules of their headers, the
// lookups with context and count, and a scene's labels and layout as the
// interface's language and direction make them.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/Log.h"
#include "engine/Messages.h"
#include "engine/Resources.h"

namespace {

const char* const kFrench = R"(# French
msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"
"Plural-Forms: nplurals=2; plural=(n > 1);\n"

msgid "Learn"
msgstr "Apprendre"

msgctxt "month"
msgid "May"
msgstr "mai"

msgid "May"
msgstr "Peut"

msgid "{n} word to review"
msgid_plural "{n} words to review"
msgstr[0] "{n} mot à réviser"
msgstr[1] "{n} mots à réviser"

#, fuzzy
msgid "Settings"
msgstr "Paramètres"

msgid "Play"
msgstr ""

msgid "Two\n"
"lines"
msgstr "Deux\n"
"lignes \"ici\""

#~ msgid "Old"
#~ msgstr "Vieux"
)";

engine::MessageCatalogue Parse(const std::string& po) {
  std::string error;
  std::optional<engine::MessageCatalogue> catalogue = engine::MessageCatalogue::Parse(po, error);
  EXPECT_TRUE(catalogue) << error;
  return catalogue ? *catalogue : engine::MessageCatalogue();
}

class MessagesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Resources::SetRoot(MOTMOT_RESOURCES);
  }
  void TearDown() override {
    engine::SetInterface(nullptr, false);
    EngineTest::TearDown();
  }
};

TEST(PluralRuleTest, EachLanguagesRuleGivesItsForms) {
  struct Case {
    const char* header;
    std::vector<std::pair<unsigned long, int>> forms;  // n, form
  };
  const std::vector<Case> cases = {
      {"nplurals=2; plural=(n != 1);", {{0, 1}, {1, 0}, {2, 1}, {21, 1}}},
      {"nplurals=2; plural=(n > 1);", {{0, 0}, {1, 0}, {2, 1}}},
      {"nplurals=1; plural=0;", {{0, 0}, {1, 0}, {7, 0}}},
      {"nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
       {{1, 0}, {21, 0}, {11, 2}, {2, 1}, {24, 1}, {12, 2}, {5, 2}, {0, 2}, {111, 2}, {101, 0}}},
      {"nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
       {{1, 0}, {2, 1}, {4, 1}, {5, 2}, {12, 2}, {22, 1}, {21, 2}, {0, 2}}},
      {"nplurals=6; plural=(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5);",
       {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {10, 3}, {11, 4}, {99, 4}, {100, 5}, {102, 5}, {103, 3}}},
      {"nplurals = 2 ; plural = !(n == 1) ;", {{1, 0}, {3, 1}}},
      {"nplurals=2; plural=n/0 + n%0;", {{5, 0}}},  // division by zero reads as 0, as in gettext
      {"nplurals=2; plural=7;", {{1, 1}}},          // a form beyond the last reads as the last
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    std::string error;
    std::optional<engine::PluralRule> rule = engine::PluralRule::Parse(c.header, error);
    ASSERT_TRUE(rule) << error;
    for (auto [n, form] : c.forms) EXPECT_EQ(rule->Index(n), form) << "n = " << n;
  }
}

TEST(PluralRuleTest, AWrongRuleIsRefusedWithAReason) {
  for (const char* header : {"plural=(n != 1);", "nplurals=2;", "nplurals=0; plural=0;", "nplurals=9; plural=n;",
                             "nplurals=2; plural=(n != 1;", "nplurals=2; plural=n ? 1;", "nplurals=2; plural=x;",
                             "nplurals=2; plural=n 1;", "nplurals=2; plural=99999999999;"}) {
    std::string error;
    EXPECT_FALSE(engine::PluralRule::Parse(header, error)) << header;
    EXPECT_FALSE(error.empty()) << header;
  }
  std::string deep = "nplurals=2; plural=" + std::string(200, '(') + "n" + std::string(200, ')') + ";";
  std::string error;
  EXPECT_FALSE(engine::PluralRule::Parse(deep, error));
}

TEST(MessageCatalogueTest, ReadsEntriesContextsPluralsAndEscapes) {
  engine::MessageCatalogue fr = Parse(kFrench);
  ASSERT_TRUE(fr.Find("", "Learn"));
  EXPECT_EQ(*fr.Find("", "Learn"), "Apprendre");
  EXPECT_EQ(*fr.Find("month", "May"), "mai");
  EXPECT_EQ(*fr.Find("", "May"), "Peut");
  EXPECT_EQ(*fr.FindPlural("", "{n} word to review", 1), "{n} mot à réviser");
  EXPECT_EQ(*fr.FindPlural("", "{n} word to review", 2), "{n} mots à réviser");
  EXPECT_EQ(*fr.Find("", "Two\nlines"), "Deux\nlignes \"ici\"");
  // Fuzzy, untranslated and obsolete entries are no translations.
  EXPECT_FALSE(fr.Find("", "Settings"));
  EXPECT_FALSE(fr.Find("", "Play"));
  EXPECT_FALSE(fr.Find("", "Old"));
  EXPECT_EQ(fr.size(), 5u);
}

TEST(MessageCatalogueTest, ADamagedCatalogueIsRefusedWithItsLine) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"msgid \"a\"\nmsgstr \"b", "line 2"},
      {"msgid \"a\"\n\"more\"\n", "a msgid and a msgstr"},
      {"\"stray\"\n", "line 1"},
      {"msgid \"a\"\nmsgstr \"\\q\"\n", "unknown escape"},
      {"msgid \"a\"\nmsgid \"b\"\nmsgstr \"c\"\n", "line 2"},
      {"msgid \"a\"\nmsgstr[1] \"b\"\n", "line 2"},
      {"msgid \"\"\nmsgstr \"Plural-Forms: nplurals=2; plural=n+;\\n\"\n", "plural"},
      {"msgid \"\"\nmsgstr \"Plural-Forms: nplurals=3; plural=n%3;\\n\"\n\nmsgid \"a\"\nmsgid_plural \"b\"\n"
       "msgstr[0] \"x\"\nmsgstr[1] \"y\"\n", "plural forms"},
      {"msgid \"\xff\"\nmsgstr \"b\"\n", "UTF-8"},
      {"bogus \"a\"\n", "unknown keyword"},
  };
  for (const auto& [po, reason] : cases) {
    std::string error;
    EXPECT_FALSE(engine::MessageCatalogue::Parse(po, error)) << po;
    EXPECT_NE(error.find(reason), std::string::npos) << po << " → " << error;
  }
}

TEST_F(MessagesTest, TextsGoThroughTheInstalledCatalogue) {
  EXPECT_EQ(engine::Tr("Learn"), "Learn");
  EXPECT_EQ(engine::TrN("{n} word to review", "{n} words to review", 1), "1 word to review");
  EXPECT_EQ(engine::TrN("{n} word to review", "{n} words to review", 3), "3 words to review");
  engine::SetInterface(std::make_shared<engine::MessageCatalogue>(Parse(kFrench)), false);
  EXPECT_EQ(engine::Tr("Learn"), "Apprendre");
  EXPECT_EQ(engine::Tr("Unknown text"), "Unknown text");
  EXPECT_EQ(engine::Tr(""), "");  // never the catalogue's header
  EXPECT_EQ(engine::TrC("month", "May"), "mai");
  EXPECT_EQ(engine::TrN("{n} word to review", "{n} words to review", 0), "0 mot à réviser");
  EXPECT_EQ(engine::TrN("{n} word to review", "{n} words to review", 12), "12 mots à réviser");
  EXPECT_EQ(engine::Format(engine::Tr("{2} then {1}, {1}"), {"a", "b"}), "b then a, a");
}

TEST_F(MessagesTest, AMissingOrDamagedFileGivesEnglishAndOneLogLine) {
  std::vector<std::string> log;
  engine::LogSink previous = engine::SetLogSink([&](std::string_view line) { log.emplace_back(line); });
  EXPECT_EQ(engine::ReadCatalogueFile("/nonexistent/fr.po"), nullptr);
  const std::string damaged = testing::TempDir() + "damaged.po";
  std::ofstream(damaged) << "msgid \"a\"\nmsgstr \"b\n";
  EXPECT_EQ(engine::ReadCatalogueFile(damaged), nullptr);
  engine::SetLogSink(previous);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[0].find("cannot be read"), std::string::npos);
  EXPECT_NE(log[1].find("line 2"), std::string::npos);
}

// Labels are translated when the scene becomes active, but for those marked as no
// interface text; templates too, so that their clones are.
TEST_F(MessagesTest, ASceneIsTranslatedWhenItBecomesActive) {
  engine::SetInterface(std::make_shared<engine::MessageCatalogue>(Parse(kFrench)), false);
  engine::Scene* scene = Load(R"({"scene": "t", "objects": [
      { "name": "txtTitle", "text": { "text": "Learn" } },
      { "name": "txtWord", "text": { "text": "Learn", "translate": false } } ],
    "templates": [ { "name": "rowPrefab", "children": [ { "name": "txtRow", "text": { "text": "Learn" } } ] } ]})");
  ASSERT_TRUE(scene);
  EXPECT_EQ(scene->Find("txtTitle")->GetComponent<engine::Text>()->text, "Apprendre");
  EXPECT_EQ(scene->Find("txtWord")->GetComponent<engine::Text>()->text, "Learn");
  EXPECT_EQ(scene->FindTemplate("rowPrefab")->Find("txtRow")->GetComponent<engine::Text>()->text, "Apprendre");
}

// A mirrored scene is drawn reflected about the canvas's middle, its layout as
// written; a subtree that keeps its layout moves as one with its mirrored root.
TEST_F(MessagesTest, AMirroredSceneIsDrawnRightToLeft) {
  const char* const kScene = R"({"scene": "t", "objects": [
      { "name": "btnBack", "anchor": "top-left", "pivot": [0, 1], "pos": [40, -40], "size": [200, 100] },
      { "name": "panelBar", "anchor": "bottom-stretch", "pivot": [0.5, 0], "size": [-200, 80], "children": [
          { "name": "imgFill", "anchor": "left-stretch", "pivot": [0, 0.5], "size": [500, 0] } ] },
      { "name": "imgScene", "anchor": "center", "pos": [300, 0], "size": [1000, 600], "mirror": false, "children": [
          { "name": "imgObject", "anchor": "bottom-left", "pivot": [0, 0], "pos": [100, 50], "size": [100, 100] } ] },
      { "name": "btnNext", "anchor": "right", "size": [100, 100],
        "image": { "sprite": "ui/icon-next", "mirroredSprite": "ui/icon-prev" } } ]})";
  engine::Scene* ltr = Load(kScene);
  ASSERT_TRUE(ltr);
  std::vector<engine::Rect> before;
  for (const char* name : {"btnBack", "imgFill", "imgScene", "imgObject"}) before.push_back(ltr->Find(name)->WorldRect());
  EXPECT_FALSE(ltr->Find("btnBack")->Mirrored());
  EXPECT_EQ(ltr->Find("btnNext")->GetComponent<engine::Image>()->sprite.file, engine::Resources::LoadSprite("ui/icon-next").file);

  engine::SetInterface(nullptr, true);
  engine::Scene* rtl = Load(kScene);
  ASSERT_TRUE(rtl);
  auto mirroredX = [](const engine::Rect& r) { return engine::kCanvasWidth - r.x - r.w; };
  EXPECT_FLOAT_EQ(rtl->Find("btnBack")->WorldRect().x, mirroredX(before[0]));  // the back button on the right
  EXPECT_FLOAT_EQ(rtl->Find("btnBack")->WorldRect().x, 2560 - 40 - 200);
  EXPECT_FLOAT_EQ(rtl->Find("imgFill")->WorldRect().x, mirroredX(before[1]));  // the bar fills from the right
  EXPECT_FLOAT_EQ(rtl->Find("imgFill")->WorldRect().x + 500, 2560 - 100);
  EXPECT_FLOAT_EQ(rtl->Find("imgScene")->WorldRect().x, mirroredX(before[2]));
  // The object on the picture keeps its place on it: 100 from the picture's left edge.
  EXPECT_FLOAT_EQ(rtl->Find("imgObject")->WorldRect().x - rtl->Find("imgScene")->WorldRect().x, 100);
  EXPECT_FALSE(rtl->Find("imgObject")->Mirrored());
  EXPECT_TRUE(rtl->Find("btnBack")->Mirrored());
  // The layout as written is unchanged: positions set by code mean the same on both.
  EXPECT_FLOAT_EQ(rtl->Find("btnBack")->LayoutRect().x, before[0].x);
  // An arrow points the other way.
  EXPECT_EQ(rtl->Find("btnNext")->GetComponent<engine::Image>()->sprite.file, engine::Resources::LoadSprite("ui/icon-prev").file);
}

}  // namespace

namespace {

// A measure of fixed-width letters (half the pixel size wide, lines 1.2 high) that
// wraps between words as the renderer does.
engine::Vec2 LetterMeasure(const std::string& text, int pixels, bool, int wrapWidth) {
  const float letter = pixels / 2.f;
  float widest = 0, line = 0;
  int lines = 1;
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    const float needed = (line > 0 ? line + letter : 0) + word.size() * letter;
    if (wrapWidth > 0 && line > 0 && needed > wrapWidth) {
      ++lines;
      line = word.size() * letter;
    } else {
      line = needed;
    }
    widest = std::max(widest, line);
  }
  return {widest, lines * pixels * 1.2f};
}

// Every label, a French word as much as a translation, shrinks its type to fit its
// box on one line (no further than 60 %); one that wraps then breaks into lines at
// the largest size whose lines fit its width and height (no further than 40 %); and
// a shorter text grows back to the size as written.
TEST_F(MessagesTest, ALabelShrinksThenWrapsToFitItsBox) {
  engine::SetTextMeasure(LetterMeasure);
  engine::Scene* scene = Load(R"({"scene": "t", "objects": [
      { "name": "txtShort", "size": [200, 60], "text": { "text": "Learn", "size": 40, "wrap": false } },
      { "name": "txtShrunk", "size": [200, 60], "text": { "text": "Apprendre tout", "size": 40, "wrap": false } },
      { "name": "txtFloor", "size": [200, 60], "text": { "text": "Apprendre tous les mots", "size": 40, "wrap": false } },
      { "name": "txtWrapped", "size": [180, 130], "text": { "text": "le raton laveur ?", "size": 40, "translate": false } },
      { "name": "txtLow", "size": [180, 50], "text": { "text": "le raton laveur ?", "size": 40, "translate": false } } ]})");
  ASSERT_TRUE(scene);
  auto size = [&](const char* name) { return scene->Find(name)->GetComponent<engine::Text>()->fontSize; };
  EXPECT_FLOAT_EQ(size("txtShort"), 40);
  EXPECT_GT(size("txtShrunk"), 24);  // 14 letters on 200 and its slack of 1 % + 2: 29.1 at most
  EXPECT_LE(size("txtShrunk"), 29.2f);
  EXPECT_FLOAT_EQ(size("txtFloor"), 24);  // too long for one line even at 60 %, and it does not wrap
  EXPECT_FLOAT_EQ(size("txtWrapped"), 40);  // two lines of 8 letters at the size as written
  EXPECT_LT(size("txtLow"), 26.4f);  // two lines within 50 + half a line: 26.3 at most
  EXPECT_GT(size("txtLow"), 16);
  engine::GameObject* floor = scene->Find("txtFloor");
  floor->GetComponent<engine::Text>()->text = "Oui";
  engine::FitLabel(*floor);
  EXPECT_FLOAT_EQ(size("txtFloor"), 40);
  engine::SetTextMeasure(nullptr);
}

}  // namespace
