// Screen tests of the flash-card session "learn" and its result screen "result".
#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ScreenTest.h"
#include "core/Translation.h"

namespace {

// The state the start screen leaves behind: language chosen, catalogue and
// missions built, category 1 selected.
class LearnTest : public ScreenTest {
 protected:
  // The base setup has to run before a category can be chosen. The phone language "de" is why the
  // tests below expect German translations.
  void SetUp() override {
    ScreenTest::SetUp();
    ChooseFirstCategory(3, "de");
  }

  // Ids start at 1 and the list at index 0, so this relies on wordList being in id order: id 100
  // is read at index 99. The id must be one the list holds. The reference is to the shared word,
  // so a change through it is seen by the screens.
  static Word& WordAt(int wordID) { return *GlobalsManager::wordList[wordID - 1]; }

  // Both ends are included. Only the field in memory is set here; nothing is written to the store.
  static void MarkLearnt(int firstID, int lastID) {
    for (int id = firstID; id <= lastID; ++id) WordAt(id).learnStatus = 1;
  }

  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test. It keeps "words/soundsfr/1" and drops other clips, with order and repeats preserved for
  // the tests that compare whole sequences.
  std::vector<std::string> Pronunciations() const {
    std::vector<std::string> played = audio_->PlayedClips();
    played.erase(std::remove_if(played.begin(), played.end(),
                                [](const std::string& clip) { return clip.rfind("words/sounds", 0) != 0; }),
                 played.end());
    return played;
  }

  // The ids come in list order, unsorted, so comparisons also check the order in which words were
  // added.
  std::vector<int> LearntListIDs() const {
    std::vector<int> ids;
    for (const auto& w : GlobalsManager::wordLearntList) ids.push_back(w->wordID);
    return ids;
  }

  // Cards of the result grid are numbered by place, not by word id: after a set holding only word
  // 100, its card is number 1. The result is null past the last card, which the tests use to check
  // how many were made.
  engine::GameObject* Card(int n) { return engine::Find("wordRowPrefab" + std::to_string(n)); }
};

TEST_F(LearnTest, FirstCardShowsTheFirstWordInFrenchWithThePhoneLanguageBelow) {
  GlobalsManager::useCloudServices = true;
  Open("learn");

  EXPECT_EQ(TextOf("txtWord"), "l'abeille");
  EXPECT_EQ(TextOf("txtTranslate"), "die Biene");
  EXPECT_EQ(TextOf("txtBar"), "0 / 5");
  EXPECT_FALSE(Visible("btnPrev"));
  EXPECT_TRUE(Visible("btnNext"));
  EXPECT_EQ(engine::Find("imgWord")->GetComponent<engine::Image>()->sprite.path, "words/images/1");
  EXPECT_EQ(engine::Find("progressBar")->rect.sizeDelta.x, 0);
  EXPECT_EQ(Pronunciations(), std::vector<std::string>{"words/soundsfr/1"});
  // The fixture passes 3 to ChooseFirstCategory, so the 1 expected here has to come from opening
  // the screen.
  EXPECT_EQ(GlobalsManager::selectedSection, 1);
  EXPECT_NE(std::find(analytics_->calls.begin(), analytics_->calls.end(), "event sceneLearn"), analytics_->calls.end());
}

// Next marks the word being left, and previous unmarks the word it returns to. Two steps forward
// mark words 1 and 2 and show word 3; one step back shows word 2 and clears its mark. The bar
// therefore counts the words passed, not the number of the card on show.
TEST_F(LearnTest, NextNextPreviousTakesTheSecondWordsMarkAwayAgain) {
  Open("learn");
  Run("click btnNext");
  Run("click btnNext");
  EXPECT_EQ(TextOf("txtBar"), "2 / 5");
  Run("click btnPrev");

  EXPECT_EQ(TextOf("txtBar"), "1 / 5");
  EXPECT_EQ(TextOf("txtWord"), "l'oiseau");
  EXPECT_EQ(TextOf("txtTranslate"), "der Vogel");
  EXPECT_EQ(WordAt(1).learnStatus, 1);
  EXPECT_EQ(WordAt(2).learnStatus, 0);
  EXPECT_EQ(StoredStatus(1, "learnStatus"), 1);
  EXPECT_EQ(StoredStatus(2, "learnStatus"), 0);
  EXPECT_EQ(LearntListIDs(), std::vector<int>{1});
  // One of five words passed fills a fifth of the empty bar's width.
  EXPECT_FLOAT_EQ(engine::Find("progressBar")->rect.sizeDelta.x, engine::Find("emptyBar")->rect.sizeDelta.x / 5);
  EXPECT_TRUE(Visible("btnPrev"));
  EXPECT_TRUE(Visible("btnNext"));
  // The mission's count follows the marks down again: one learnt word is left, although two cards
  // were passed.
  EXPECT_EQ(GlobalsManager::missionList[0]->currentValue, 1);

  Run("click btnPrev");
  EXPECT_EQ(TextOf("txtBar"), "0 / 5");
  EXPECT_EQ(TextOf("txtWord"), "l'abeille");
  EXPECT_FALSE(Visible("btnPrev"));
  EXPECT_EQ(StoredStatus(1, "learnStatus"), 0);
  EXPECT_TRUE(LearntListIDs().empty());
}

// Every text shown under `o`.
void CollectTexts(const engine::GameObject& o, std::vector<std::string>& texts) {
  // Objects without a Text, or with an empty one, add nothing. An object's own text comes before
  // those of its children.
  if (auto* text = o.GetComponent<engine::Text>(); text && !text->text.empty()) texts.push_back(text->text);
  for (const auto& child : o.children()) CollectTexts(*child, texts);
}

TEST_F(LearnTest, PagingSlidesTheCardOutAndTheNextOneInFromTheSideOfTheArrow) {
  Open("learn");
  engine::GameObject* card = engine::Find("groupCard");
  // Counted before the click, so that the extra sibling present during the move, and its removal
  // afterwards, can be told from the scene's own objects.
  const std::size_t objects = card->parent()->children().size();
  Run("click btnNext");
  Run("wait 0.1");

  EXPECT_EQ(TextOf("txtWord"), "l'oiseau") << "the card holds the new word from the start";
  EXPECT_GT(card->rect.anchoredPosition.x, 0);
  EXPECT_LT(card->rect.anchoredPosition.x, engine::kCanvasWidth);
  ASSERT_EQ(card->parent()->children().size(), objects + 1);
  // The sibling just before the card is the copy that slides out. It still holds the old word,
  // while groupCard already shows the new one.
  const engine::GameObject& leaving = *card->parent()->children()[card->SiblingIndex() - 1];
  EXPECT_EQ(leaving.name, "") << "a still copy, drawn under the card and the arrows";
  EXPECT_LT(leaving.rect.anchoredPosition.x, 0);
  std::vector<std::string> texts;
  CollectTexts(leaving, texts);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "l'abeille"), texts.end());

  // By now the move must be over: the card is back at its resting place and the copy is gone.
  Run("wait 0.3");
  EXPECT_EQ(card->rect.anchoredPosition, (engine::Vec2{0, -100}));
  EXPECT_EQ(card->parent()->children().size(), objects);

  Run("click btnPrev");
  Run("wait 0.1");
  EXPECT_LT(card->rect.anchoredPosition.x, 0) << "back: the card comes in from the left";
}

// A press of a paging button as the window gives it: pointer down and up on it.
void PressButton(const std::string& name) {
  // No Step is called between down and up or after them, so two calls in a row land in the same
  // frame. The named button must exist in the open scene.
  engine::Rect r = engine::Find(name)->WorldRect();
  engine::Vec2 middle{r.x + r.w / 2, r.y + r.h / 2};
  engine::Engine::Get().PointerDown(middle);
  engine::Engine::Get().PointerUp(middle);
}

// A double click on next: the second press comes in the same frame or while the card
// still moves, and only the first one counts.
TEST_F(LearnTest, ASecondPressOfNextWhileTheCardMovesCountsNoCard) {
  // Zero puts both presses in one frame, 1 puts the second a frame later, and 6 frames of 1/60 s
  // put it 0.1 s into the move.
  for (int framesBetween : {0, 1, 6}) {
    SCOPED_TRACE(framesBetween);
    // The first round uses the setup gtest has already done. Later rounds tear down before setting
    // up, so the calls stay paired with gtest's own final TearDown.
    if (framesBetween > 0) {  // a fresh store and a fresh set
      TearDown();
      SetUp();
    }
    Open("learn");
    PressButton("btnNext");
    for (int i = 0; i < framesBetween; ++i) engine::Engine::Get().Step(1.0 / 60);
    PressButton("btnNext");
    Run("frames 1");

    EXPECT_EQ(TextOf("txtBar"), "1 / 5");
    EXPECT_EQ(TextOf("txtWord"), "l'oiseau");
    EXPECT_EQ(StoredStatus(1, "learnStatus"), 1);
    EXPECT_EQ(StoredStatus(2, "learnStatus"), 0);
    EXPECT_EQ(LearntListIDs(), std::vector<int>{1});
    EXPECT_EQ(GlobalsManager::missionList[0]->currentValue, 1);
    EXPECT_EQ(engine::Find("groupCard")->rect.anchoredPosition, (engine::Vec2{0, -100})) << "the press finished the move";

    // Once the card stands still, the next press pages on.
    PressButton("btnNext");
    Run("frames 1");
    EXPECT_EQ(TextOf("txtBar"), "2 / 5");
  }
}

// Paging back while the card still moves forward finishes the move and pages back.
TEST_F(LearnTest, PreviousWhileTheCardMovesForwardPagesBackAtOnce) {
  Open("learn");
  PressButton("btnNext");
  Run("frames 2");
  // Unlike a second press of next, a press in the other direction counts during the move: one card
  // forward and one back give "0 / 5", with word 1 unmarked again.
  PressButton("btnPrev");
  Run("frames 1");
  EXPECT_EQ(TextOf("txtBar"), "0 / 5");
  EXPECT_EQ(TextOf("txtWord"), "l'abeille");
  EXPECT_EQ(StoredStatus(1, "learnStatus"), 0);
}

TEST_F(LearnTest, PassingTheFifthCardOpensTheResultGrid) {
  Open("learn");
  // Four clicks leave the fifth card on show with four words passed. Only the next click marks
  // word 5 and opens the result.
  for (int i = 0; i < 4; ++i) Run("click btnNext");
  EXPECT_EQ(TextOf("txtBar"), "4 / 5");
  Run("click btnNext");

  ASSERT_EQ(Scene(), "result");
  EXPECT_EQ(LearntListIDs(), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(GlobalsManager::GetLearntWordsCount(0), 5);
  EXPECT_EQ(StoredStatus(5, "learnStatus"), 1);
  // Three columns 650 apart starting at x 300, with rows 650 apart going down. Card 4 wraps to the
  // first column of the second row, at (300, -700).
  const engine::Vec2 places[] = {{300, -50}, {950, -50}, {1600, -50}, {300, -700}, {950, -700}};
  for (int n = 1; n <= 5; ++n) {
    engine::GameObject* card = Card(n);
    ASSERT_NE(card, nullptr) << n;
    EXPECT_EQ(card->parent()->name, "panelContent");
    EXPECT_EQ(card->rect.anchoredPosition, places[n - 1]) << n;
    EXPECT_EQ(card->FindDescendant("txtWord")->GetComponent<engine::Text>()->text, GlobalsManager::GetWordName(WordAt(n)));
    EXPECT_EQ(card->FindDescendant("txtTranslate")->GetComponent<engine::Text>()->text, WordAt(n).wordNameDe);
    EXPECT_EQ(card->FindDescendant("imgWord")->GetComponent<engine::Image>()->sprite.path,
              "words/images/" + std::to_string(n));
  }
  EXPECT_EQ(Card(6), nullptr);
}

TEST_F(LearnTest, AnElidedArticleLeavesTheGenderOnASecondLineOfCardAndResult) {
  Open("learn");
  EXPECT_EQ(TextOf("txtGender"), "une abeille");
  Run("click btnNext");
  EXPECT_EQ(TextOf("txtGender"), "un oiseau");
  Run("click btnNext");
  EXPECT_EQ(TextOf("txtWord"), "le chat");
  EXPECT_EQ(TextOf("txtGender"), "") << "le and la show the gender themselves";
  Run("click btnPrev");
  EXPECT_EQ(TextOf("txtGender"), "un oiseau");
  // From the second card, three clicks reach the fifth and the fourth click opens the result.
  for (int i = 0; i < 4; ++i) Run("click btnNext");

  ASSERT_EQ(Scene(), "result");
  // Of the first five words only 1 and 2 have an elided article, so the other cards keep the line
  // empty.
  const std::string lines[] = {"une abeille", "un oiseau", "", "", ""};
  for (int n = 1; n <= 5; ++n)
    EXPECT_EQ(Card(n)->FindDescendant("txtGender")->GetComponent<engine::Text>()->text, lines[n - 1]) << n;
}

// Words 1 to 5 are learnt by now, so the new set begins at word 6, with the count and the learnt
// list started afresh.
TEST_F(LearnTest, ContinueAfterALearnSetOpensTheNextFiveWords) {
  Open("learn");
  for (int i = 0; i < 5; ++i) Run("click btnNext");
  ASSERT_EQ(Scene(), "result");
  Run("click btnContinue");

  ASSERT_EQ(Scene(), "learn");
  EXPECT_EQ(TextOf("txtWord"), GlobalsManager::GetWordName(WordAt(6)));
  EXPECT_EQ(TextOf("txtBar"), "0 / 5");
  EXPECT_TRUE(LearntListIDs().empty());
}

TEST_F(LearnTest, PronunciationOffKeepsTheCardsSilentButNotTheListenButtons) {
  GlobalsManager::wordSoundStatus = 0;
  Open("learn");
  Run("click btnNext");
  Run("click btnNext");
  Run("click btnPrev");
  EXPECT_TRUE(Pronunciations().empty());

  // Two steps forward and one back leave word 2 on show, so that is the clip the button plays.
  Run("click btnListen");
  EXPECT_EQ(Pronunciations(), std::vector<std::string>{"words/soundsfr/2"});
  for (int i = 0; i < 4; ++i) Run("click btnNext");
  ASSERT_EQ(Scene(), "result");
  Run("click wordRowPrefab3/panelCard/btnListen");
  Run("click wordRowPrefab4/panelCard/imgWord");
  // The list of clips runs from the start of the test, so the earlier "2" is still in it. Word 3
  // comes from a listen button and word 4 from a click on the picture.
  EXPECT_EQ(Pronunciations(), (std::vector<std::string>{"words/soundsfr/2", "words/soundsfr/3", "words/soundsfr/4"}));
}

// A clip is played for each card as it appears, also when paging back, so word 2 is heard twice.
TEST_F(LearnTest, EveryCardPlaysItsWordWhilePronunciationIsOn) {
  Open("learn");
  Run("click btnNext");
  Run("click btnNext");
  Run("click btnPrev");
  EXPECT_EQ(Pronunciations(),
            (std::vector<std::string>{"words/soundsfr/1", "words/soundsfr/2", "words/soundsfr/3", "words/soundsfr/2"}));
}

TEST_F(LearnTest, ASetOfOneWordGoesStraightToTheResult) {
  // Only word 100 is left to learn, which cuts the set from five words to one.
  MarkLearnt(1, 99);
  Open("learn");
  EXPECT_EQ(TextOf("txtBar"), "0 / 1");
  Run("click btnNext");

  ASSERT_EQ(Scene(), "result");
  EXPECT_EQ(WordAt(100).learnStatus, 1);
  EXPECT_EQ(Pronunciations(), std::vector<std::string>{"words/soundsfr/100"});
  // The mission counts the 99 words marked directly above together with the one just passed.
  EXPECT_EQ(GlobalsManager::missionList[6]->currentValue, 100);
  EXPECT_TRUE(GlobalsManager::missionList[6]->isCompleted);
  EXPECT_NE(Card(1), nullptr);
  EXPECT_EQ(Card(2), nullptr);
}

TEST_F(LearnTest, AMissingPictureLeavesTheCardWithoutOne) {
  GlobalsManager::resourcePath = "nowhere";
  Open("learn");
  EXPECT_FALSE(engine::Find("imgWord")->GetComponent<engine::Image>()->enabled);
  EXPECT_EQ(TextOf("txtWord"), "l'abeille");

  // With the path restored, the next card has to switch the same Image on again; a picture missing
  // on one card must not leave the following ones without theirs.
  GlobalsManager::resourcePath = "words";
  Run("click btnNext");
  EXPECT_TRUE(engine::Find("imgWord")->GetComponent<engine::Image>()->enabled);
  EXPECT_EQ(engine::Find("imgWord")->GetComponent<engine::Image>()->sprite.path, "words/images/2");
}

TEST_F(LearnTest, ACategoryWithoutWordsGoesBackToStart) {
  GlobalsManager::selectedCategoryID = 42;
  Open("learn");
  EXPECT_EQ(Scene(), "start");
}

TEST_F(LearnTest, TheBackKeyAndTheBackButtonLeadToStart) {
  for (const char* command : {"back", "click btnBack"}) {
    Open("learn");
    Run("click btnNext");
    Run(command);
    EXPECT_EQ(Scene(), "start") << command;
    // Leaving in the middle of a set keeps the marks of the cards already passed.
    EXPECT_EQ(StoredStatus(1, "learnStatus"), 1) << command;
    Open("result");
    Run(command);
    EXPECT_EQ(Scene(), "start") << command;
  }
}

TEST_F(LearnTest, TheResultShowsTheListOfTheSelectedSection) {
  // Each list gets different contents, so the cards tell which one was used: seven words for
  // section 2 and word 10 for section 3. Word 20 in the learnt list must not show up for either.
  for (int id = 1; id <= 7; ++id) GlobalsManager::wordQuizList.push_back(GlobalsManager::wordList[id - 1]);
  GlobalsManager::wordFallList.push_back(GlobalsManager::wordList[9]);
  GlobalsManager::wordLearntList.push_back(GlobalsManager::wordList[19]);

  GlobalsManager::selectedSection = 2;
  Open("result");
  EXPECT_NE(Card(7), nullptr);
  EXPECT_EQ(Card(8), nullptr);
  // Card 7 opens the third row: -50 less two rows of 650 gives -1350.
  EXPECT_EQ(Card(7)->rect.anchoredPosition, (engine::Vec2{300, -1350}));
  EXPECT_EQ(Card(4)->rect.anchoredPosition, (engine::Vec2{300, -700}));

  GlobalsManager::selectedSection = 3;
  Open("result");
  EXPECT_EQ(Card(1)->FindDescendant("txtWord")->GetComponent<engine::Text>()->text, GlobalsManager::GetWordName(WordAt(10)));
  EXPECT_EQ(Card(2), nullptr);

  // Section 4 shows no cards although the three lists are still filled, and continue stays on the
  // result screen.
  GlobalsManager::selectedSection = 4;
  Open("result");
  EXPECT_EQ(Card(1), nullptr);
  Run("click btnContinue");
  EXPECT_EQ(Scene(), "result");
}

// The translation line, by phone language and language being learnt.
TEST(Translation, FollowsThePhoneLanguageUnlessItIsTheLanguageBeingLearnt) {
  Word word(1, "bee", "l'abeille", "die Biene", "arı", "пчела", "l'ape", "la abeja", "pszczoła", "蜂", "蜜蜂",
            "मधुमक्खी", "نحلة", 1, 1, 0, 0, 0, 0, 0, 0, 0);
  struct Case {
    const char* phone;
    const char* learning;
    const char* shown;
  };
  // The two codes can differ for one language: "es" goes with "sp" and "pl" with "po", so those
  // pairs must fall back to English just as "de" with "de" does. Phone languages ja, zh, hi and ar
  // show English too, although the word has names in those scripts, and so does an empty code.
  const Case cases[] = {
      {"de", "fr", "die Biene"}, {"fr", "en", "l'abeille"}, {"it", "fr", "l'ape"},   {"pl", "fr", "pszczoła"},
      {"ru", "fr", "пчела"},     {"es", "fr", "la abeja"},  {"tr", "fr", "arı"},     {"en", "fr", "bee"},
      {"ja", "fr", "bee"},       {"zh", "fr", "bee"},       {"hi", "fr", "bee"},     {"ar", "fr", "bee"},
      {"", "fr", "bee"},         {"de", "de", "bee"},       {"fr", "fr", "bee"},     {"es", "sp", "bee"},
      {"pl", "po", "bee"},       {"tr", "tr", "bee"},       {"ru", "ru", "bee"},     {"it", "it", "bee"},
  };
  for (const Case& c : cases) {
    GlobalsManager::phoneLanguage = c.phone;
    GlobalsManager::appLanguage = c.learning;
    EXPECT_EQ(TranslationOf(word), c.shown) << c.phone << " learning " << c.learning;
  }
  // The table ended on Italian for both. German while learning French makes wordNameDe the text
  // that would be shown, and the loop then blanks it.
  GlobalsManager::phoneLanguage = "de";
  GlobalsManager::appLanguage = "fr";
  // Blank covers more than ASCII spaces: the no-break, ideographic, thin and narrow no-break
  // spaces must also lead to the English name.
  for (const char* blank : {"", "   ", "\t\n", "\u00A0", " \u3000 ", "\u2009\u202F"}) {
    word.wordNameDe = blank;
    EXPECT_EQ(TranslationOf(word), "bee") << '"' << blank << '"';
  }
}

}  // namespace
