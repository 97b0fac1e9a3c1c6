// Screen tests of the my-words screen "myWords": the learnt words of every
// category as a row of cards in id order, the list's width, the picture and
// listen button of a card playing its word, and a long row built near its view only.
#include <string>
#include <vector>

#include "ScreenTest.h"
#include "core/Codes.h"

namespace {

class MyWordsTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ChooseFirstCategory(Section::Learn, "de");
  }

  static Word& WordAt(int wordID) { return *GlobalsManager::wordList[wordID - 1]; }
  static engine::GameObject* Card(int n) { return engine::Find("wordRowPrefab" + std::to_string(n)); }
  static std::string Label(engine::GameObject* card, const char* name) {
    return card->FindDescendant(name)->GetComponent<engine::Text>()->text;
  }
  static engine::ScrollRect* Scroll() { return engine::Find("panelScroll")->GetComponent<engine::ScrollRect>(); }
  static std::size_t CardsMade() { return engine::Find("panelMyWords")->children().size(); }
  // Every object of card `n` as the driver's dump shows it.
  static std::vector<nlohmann::json> DumpOf(int n) { return ScriptDriver::Dump(Card(n)); }
  // The word ids the cards show, from the left.
  static std::vector<std::string> CardPictures() {
    std::vector<std::string> pictures;
    for (int n = 1; Card(n); ++n)
      pictures.push_back(Card(n)->FindDescendant("imgWord")->GetComponent<engine::Image>()->sprite.path);
    return pictures;
  }
};

TEST_F(MyWordsTest, LearntWordsAreListedByIdSideBySideInAListOneCardWider) {
  GlobalsManager::useCloudServices = true;
  // The ids are marked out of order, but a status carries no time, so the cards must come out as
  // 3, 7, 12.
  for (int id : {12, 3, 7}) WordAt(id).learnStatus = 1;
  Open("myWords");

  EXPECT_EQ(CardPictures(), (std::vector<std::string>{"words/images/3", "words/images/7", "words/images/12"}));
  EXPECT_EQ(Label(Card(1), "txtWord"), "le chat");
  EXPECT_EQ(Label(Card(1), "txtTranslate"), "die Katze");
  EXPECT_EQ(Label(Card(2), "txtWord"), "l'âne");
  EXPECT_EQ(Label(Card(2), "txtGender"), "un âne");
  EXPECT_LT(Card(1)->rect.anchoredPosition.x, Card(2)->rect.anchoredPosition.x);
  // Neighbouring cards are 350 apart, the same unit the width of the list is counted in.
  EXPECT_FLOAT_EQ(Card(2)->rect.anchoredPosition.x - Card(1)->rect.anchoredPosition.x, 350);
  // Three cards and one spare width: 350 x 4 = 1400.
  EXPECT_FLOAT_EQ(Width("panelMyWords"), 350 * 4);
  // A horizontal position of 0 is the left end, so the list opens on its first card.
  EXPECT_FLOAT_EQ(engine::Find("panelScroll")->GetComponent<engine::ScrollRect>()->normalizedPosition().x, 0);
  EXPECT_FALSE(Visible("txtEmpty"));
  EXPECT_TRUE(Logged("event sceneMyWords"));
}

TEST_F(MyWordsTest, NoLearntWordLeavesAnEmptyListOneCardWide) {
  Open("myWords");
  EXPECT_EQ(Card(1), nullptr);
  // The same rule with no cards: only the spare width of 350 is left.
  EXPECT_FLOAT_EQ(Width("panelMyWords"), 350);
  EXPECT_TRUE(Visible("txtEmpty"));
}

TEST_F(MyWordsTest, AWordPagedBackToInTheLearnSessionIsNoLongerListed) {
  Open("learn");
  Run("click btnNext");
  Run("click btnNext");
  // Words 1 and 2 were marked on the way forward. Going back to card 2 takes its mark away, so
  // only word 1 is left to list.
  Run("click btnPrev");
  Open("myWords");
  EXPECT_EQ(CardPictures(), (std::vector<std::string>{"words/images/1"}));
}

TEST_F(MyWordsTest, PictureAndListenButtonPlayTheWordAlsoWithPronunciationOff) {
  GlobalsManager::wordSoundStatus = 0;
  WordAt(5).learnStatus = 1;
  Open("myWords");
  // Opening the list plays nothing by itself; sound comes only from the clicks below.
  EXPECT_TRUE(audio_->PlayedClips().empty());
  Run("click wordRowPrefab1/panelCard/imgWord");
  Run("click wordRowPrefab1/panelCard/btnListen");
  // One play for the picture and one for the button, although the pronunciation setting is off: it
  // does not apply to words the player asks to hear.
  EXPECT_EQ(audio_->PlayedClips(), (std::vector<std::string>{"words/soundsfr/5", "words/soundsfr/5"}));
  // Listening to a word must leave its learnt mark alone, or the word would drop out of this list.
  EXPECT_EQ(WordAt(5).learnStatus, 1);

  Run("back");
  // Checks that the start scene was asked for; the change of scene itself is not carried through
  // here.
  EXPECT_TRUE(Requested("start"));
}

// Every built-in word learnt: only the cards near the view are made, the row is as
// wide as all of them, and scrolling to its end fills the cards the start no
// longer needs with the last words.
TEST_F(MyWordsTest, ALongRowMakesOnlyTheCardsNearTheViewAndFillsThemAgainAsItScrolls) {
  for (const auto& word : GlobalsManager::wordList) word->learnStatus = 1;
  Open("myWords");
  const std::size_t made = CardsMade();
  EXPECT_LT(made, 30u);
  EXPECT_NE(Card(1), nullptr);
  EXPECT_EQ(Card(100), nullptr);
  EXPECT_FLOAT_EQ(Width("panelMyWords"), 350 * 101);
  const std::vector<nlohmann::json> firstCard = DumpOf(1);

  Scroll()->SetHorizontalNormalizedPosition(1);
  Run("frames 1");
  EXPECT_EQ(Card(1), nullptr);
  ASSERT_NE(Card(100), nullptr);
  EXPECT_EQ(Label(Card(100), "txtWord"), GlobalsManager::GetWordName(WordAt(100)));
  EXPECT_FLOAT_EQ(Card(100)->rect.anchoredPosition.x, 350 * 99.5f);
  EXPECT_LE(CardsMade(), made + 1) << "the cards are filled again, not made anew";

  Scroll()->SetHorizontalNormalizedPosition(0);
  Run("frames 1");
  ASSERT_NE(Card(1), nullptr);
  EXPECT_EQ(DumpOf(1), firstCard) << "a card filled again is the card first made";
}

// The driver reaches a card that has none yet: its row scrolls to it, as a player would.
TEST_F(MyWordsTest, TheDriverScrollsTheRowToACardItNames) {
  for (const auto& word : GlobalsManager::wordList) word->learnStatus = 1;
  Open("myWords");
  ASSERT_EQ(Card(80), nullptr);
  Run("click wordRowPrefab80/panelCard/btnListen");
  EXPECT_EQ(audio_->PlayedClips(), (std::vector<std::string>{"words/soundsfr/80"}));
  const engine::Rect listen = Card(80)->Part("btnListen")->WorldRect();
  EXPECT_EQ(engine::Engine::Get().HitTestButton({listen.x + listen.w / 2, listen.y + listen.h / 2}),
            Card(80)->Part("btnListen"))
      << "the card is in view";
  EXPECT_EQ(TextOf("wordRowPrefab3/panelCard/txtWord"), GlobalsManager::GetWordName(WordAt(3)));
}

}  // namespace
