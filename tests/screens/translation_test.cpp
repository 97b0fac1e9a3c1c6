// The translation line in the player's own language: the rule by chosen language
// and screen kind, the choice made on the settings screen with keys and stored,
// every screen with a translation line following it, and the detail card putting
// the chosen language first.
#include <string>
#include <utility>
#include <vector>

#include "ScreenTest.h"
#include "core/Codes.h"
#include "core/Translation.h"

namespace {

// Each test begins on a Japanese phone with the first category opened for learning, then stores a
// choice, opens a screen and reads its translation line. With no language chosen, a Japanese phone
// gives the English name, so a Japanese name on screen can only come from the stored choice.
class TranslationTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    services_->systemLanguage = "ja";
    ChooseFirstCategory(Section::Learn, "ja");
  }
  // Word IDs count from 1 and the list from 0; this holds as long as the list stands in the order
  // of its IDs.
  static Word& WordAt(int wordID) { return *GlobalsManager::wordList[wordID - 1]; }
  // The translation line of list row `n`.
  static std::string RowLine(int n) {
    engine::GameObject* row = engine::Find("wordRowPrefab" + std::to_string(n));
    // A row that was not built gives a readable text, so the comparison fails with the row's
    // number instead of dereferencing null.
    return row ? row->FindDescendant("txtTranslate")->GetComponent<engine::Text>()->text : "(no row " + std::to_string(n) + ")";
  }
  // Presses the settings screen's next arrow with the keyboard until `shown` shows.
  void ChooseOnSettings(const std::string& shown) {
    Open("settings");
    // The tab presses are bounded: if the focus never reaches the arrow the loop still ends, and
    // the check at the end of the helper reports it.
    for (int i = 0; i < 20 && engine::Engine::Get().FocusedButton() != engine::Find("btnTranslationNext"); ++i)
      Run("key tab");
    // The arrow runs through a ring of 13 choices, the system and twelve languages, so 13 presses
    // reach any choice from any starting point.
    for (int i = 0; i < 13 && TextOf("txtTranslation") != shown; ++i) Run("key return");
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_EQ(TextOf("txtTranslation"), shown);
  }
};

TEST_F(TranslationTest, TheChosenLanguageWinsOverThePhoneOnEveryKindOfScreen) {
  // The Hindi name is left blank so that the "hi" case has to fall back to the English one.
  Word word(1, "bee", "l'abeille", "die Biene", "arı", "пчела", "l'ape", "la abeja", "pszczoła", "蜂", "蜜蜂",
            "", "نحلة", 1, 1, 0, 0, 0, 0, 0, 0, 0);
  struct Case {
    const char* chosen;  // as stored
    const char* phone;
    const char* learning;
    const char* learningScreens;  // flash cards, result, my words
    const char* otherScreens;     // picture scenes, game results ("" hidden)
  };
  // With nothing chosen, learning screens follow the phone while the other screens use English: a
  // German phone gives "die Biene" on the first and "bee" on the second. When English itself is
  // learnt, that English fallback would repeat the word, so the other screens expect an empty
  // line.
  const Case cases[] = {
      {"", "ja", "fr", "bee", "bee"},              // as the system
      {"", "de", "fr", "die Biene", "bee"},
      {"", "ja", "en", "bee", ""},
      {"jp", "ja", "fr", "蜂", "蜂"},
      {"jp", "de", "en", "蜂", "蜂"},
      {"ar", "en", "fr", "نحلة", "نحلة"},
      {"de", "ja", "fr", "die Biene", "die Biene"},
      {"hi", "ja", "fr", "bee", "bee"},            // a blank name falls back to English
      {"fr", "ja", "fr", "bee", "bee"},            // the language being learnt is never its own translation
      {"en", "de", "fr", "bee", "bee"},
      {"en", "de", "en", "bee", ""},
      {"xx", "de", "fr", "die Biene", "bee"},      // not a language: as the system
  };
  // Every pass overwrites all three inputs of the rule, so no case depends on the one before it.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("chosen '") + c.chosen + "' phone " + c.phone + " learning " + c.learning);
    engine::Prefs().SetString("translationLanguage", c.chosen);
    GlobalsManager::phoneLanguage = c.phone;
    GlobalsManager::appLanguage = c.learning;
    EXPECT_EQ(TranslationOf(word, SystemTranslation::PhoneLanguage), c.learningScreens);
    EXPECT_EQ(TranslationOf(word, SystemTranslation::English), c.otherScreens);
  }
  // An unknown stored code must read as no choice, not be handed on to callers.
  engine::Prefs().SetString("translationLanguage", "xx");
  EXPECT_EQ(ChosenTranslation(), "");
}

TEST_F(TranslationTest, SettingsPageThroughTheSystemChoiceAndTheTwelveLanguagesAndStoreTheChoice) {
  Open("settings");
  EXPECT_EQ(TextOf("txtTranslation"), "As the system");
  // The system choice is the first of the ring, so one step back wraps round to the last language,
  // Arabic.
  Run("click btnTranslationPrev");
  EXPECT_EQ(TextOf("txtTranslation"), "العربية");
  EXPECT_EQ(engine::Prefs().GetString("translationLanguage"), "ar");
  EXPECT_EQ(TextOf("txtMessage"), "Translations in العربية now");
  Run("click btnTranslationNext");
  EXPECT_EQ(engine::Prefs().GetString("translationLanguage"), "");
  EXPECT_EQ(TextOf("txtMessage"), "Translations as the system now");
  std::vector<std::string> stored;
  // Thirteen steps from the system choice make one full round and end on it again. The "?" default
  // keeps a key that is absent apart from a stored empty string.
  for (int i = 0; i < 13; ++i) {
    Run("click btnTranslationNext");
    stored.push_back(engine::Prefs().GetString("translationLanguage", "?"));
  }
  EXPECT_EQ(stored, (std::vector<std::string>{"en", "sp", "de", "fr", "it", "ru", "tr", "po", "jp", "ch", "hi", "ar", ""}));

  engine::Prefs().SetString("translationLanguage", "jp");
  Open("settings");
  EXPECT_EQ(TextOf("txtTranslation"), "日本語") << "the stored choice shows when the screen opens";
}

TEST_F(TranslationTest, OnAJapaneseSystemTheLearningScreensFollowTheSetting) {
  for (const auto& [choice, bee] : {std::pair<std::string, std::string>{"日本語", "蜂"}, {"As the system", "bee"}}) {
    SCOPED_TRACE(choice);
    // Sets the fixture up anew for each choice, so the second pass does not inherit the language
    // and progress of the first.
    SetUp();
    ChooseOnSettings(choice);
    Run("key escape");
    ASSERT_EQ(Scene(), "start");
    GlobalsManager::selectedCategoryID = 1;
    Open("learn");
    EXPECT_EQ(TextOf("txtTranslate"), bee);
    // Five steps go through the five words of the session and end on the result screen.
    for (int i = 0; i < 5; ++i) Run("key right");
    ASSERT_EQ(Scene(), "result");
    EXPECT_EQ(RowLine(1), bee);
    EXPECT_EQ(RowLine(2), choice == "日本語" ? WordAt(2).wordNameJp : WordAt(2).wordNameEn);
    Open("myWords");
    EXPECT_EQ(RowLine(1), bee);
  }
}

TEST_F(TranslationTest, GameResultsAndPictureScenesShowTheChosenLanguageEvenWhileEnglishIsLearnt) {
  engine::Prefs().SetString("translationLanguage", "jp");
  GlobalsManager::wordQuizList = {GlobalsManager::wordList[0], GlobalsManager::wordList[1]};
  Open("gameQuizResult");
  EXPECT_EQ(RowLine(1), "蜂");

  // English becomes the learnt language here. Without a choice the picture scene would have no
  // translation to show, so a visible line proves that the setting decides.
  GlobalsManager::appLanguage = "en";
  GlobalsManager::fieldLanguage = "wordNameEn";
  auto object = std::make_shared<WordPremium>();
  object->wordID = 1;
  object->categoryID = 7;
  object->wordNameEn = "chair";
  object->wordNameJp = "椅子";
  object->imgBackground = 1;
  GlobalsManager::wordPremiumList = {object};
  // The group has to equal the object's categoryID, 7, for the scene to have an object.
  GlobalsManager::premiumGroup = 7;
  Open("learnPremium");
  EXPECT_TRUE(Visible("txtTranslate"));
  EXPECT_EQ(TextOf("txtTranslate"), "椅子");
  Open("playPremium");
  EXPECT_EQ(TextOf("txtWord"), "椅子?") << "the object to find is named in the chosen language";
  // With the choice cleared the question falls back to the English name, even though English is
  // being learnt.
  engine::Prefs().SetString("translationLanguage", "");
  Open("playPremium");
  EXPECT_EQ(TextOf("txtWord"), "chair?");
}

TEST_F(TranslationTest, TheDetailCardPutsTheChosenLanguageFirst) {
  GlobalsManager::wordQuizList = {GlobalsManager::wordList[2]};
  for (const auto& [chosen, first] : {std::pair<std::string, std::string>{"jp", "Jp"}, {"", "En"}, {"ar", "Ar"}}) {
    SCOPED_TRACE(chosen);
    engine::Prefs().SetString("translationLanguage", chosen);
    Open("gameQuizResult");
    Run("click wordRowPrefab1/panelRow/btnTranslation");
    EXPECT_EQ(engine::Find("group" + first)->rect.anchoredPosition, (engine::Vec2{-70, 1550}));
    // English normally leads the list, so it moves to second place behind another choice; when it
    // leads itself, Spanish follows.
    const std::string second = first == "En" ? "Sp" : "En";
    EXPECT_EQ(engine::Find("group" + second)->rect.anchoredPosition, (engine::Vec2{-70, 1410}));
    // Lines stand 140 apart from 1550 down, and Chinese is normally the tenth, at 1550 - 9 * 140 =
    // 290. Moving Japanese up from before it leaves it there, but moving Arabic up from behind it
    // pushes it one line down, to 150.
    EXPECT_EQ(engine::Find("groupCh")->rect.anchoredPosition.y, first == "Ar" ? 1550 - 10 * 140 : 1550 - 9 * 140);
  }
  // Each line shows its own language's name of the word.
  const Word& word = *GlobalsManager::wordList[2];
  // Reads the card left open by the last pass, so the names must stay with their own lines after
  // the reordering too.
  for (const auto& [suffix, name] : {std::pair<std::string, std::string>{"En", word.wordNameEn}, {"Jp", word.wordNameJp},
                                     {"Ar", word.wordNameAr}, {"Po", word.wordNamePo}, {"Sp", word.wordNameSp}})
    EXPECT_EQ(engine::Find("txtWord" + suffix)->GetComponent<engine::Text>()->text, name) << suffix;
}

// The one table of the twelve languages names a real name field of both kinds of record.
TEST(WordLanguagesTest, EveryLanguageNamesANameFieldOfWordsAndPictureSceneObjects) {
  Word word;
  WordPremium object;
  for (const TranslationLanguage& language : TranslationLanguages()) {
    EXPECT_NE(WordNameField(word, language.field), nullptr) << language.code;
    EXPECT_NE(WordNameField(object, language.field), nullptr) << language.code;
    // Compares addresses: the lookup must return the entry of the table itself, not a copy.
    EXPECT_EQ(FindTranslationLanguage(language.code), &language);
  }
  EXPECT_EQ(FindTranslationLanguage("xx"), nullptr);
  // The empty code stands for the system choice, which is not an entry of the table.
  EXPECT_EQ(FindTranslationLanguage(""), nullptr);
}

}  // namespace
