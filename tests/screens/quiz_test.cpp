// Screen tests of the picture quiz "gameQuiz" and the game frame around its
// turns: right and wrong picks, the checkpoint with its points and missions, the
// reward panel and continuing with coins, short sets and the ways out.
#include <algorithm>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ScreenTest.h"
#include "engine/Log.h"
#include "games/GameQuizManager.h"

namespace {

// Both waits run 0.1 s past the time they cover, so a check made after them does not fall on the
// last frame.
constexpr double kAnswerSeconds = 1.6;  // the answer shows for 1.5 s
constexpr double kWinSeconds = 1.6;     // the win animation takes 1.5 s

// The state the start screen leaves behind when the quiz entry is chosen.
class QuizTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    PrepareState();
  }
  // A fresh session again, for the next case of a table.
  void Fresh() {
    ScreenTest::SetUp();
    PrepareState();
  }
  static void PrepareState() { ChooseFirstCategory(2); }

  // Looks the game up in the active scene on each call. After a scene is loaded again, a reference
  // taken earlier belongs to the old scene and must be fetched anew.
  GameQuizManager& Quiz() {
    auto* quiz = engine::Engine::Get().ActiveScene()->FindBehaviourOfType<GameQuizManager>();
    EXPECT_NE(quiz, nullptr);
    return *quiz;
  }
  // Ids start at 1 and positions at 0, so this relies on the list being in id order without gaps:
  // word 41 is wordList[40].
  static Word& WordAt(int wordID) { return *GlobalsManager::wordList[wordID - 1]; }
  // Both ends are included. Only memory is changed, so call it before opening the quiz, which
  // chooses its set from these states.
  static void MarkQuizDone(int firstID, int lastID) {
    for (int id = firstID; id <= lastID; ++id) WordAt(id).quizStatus = 1;
  }
  // Missions are numbered from 1 too: Mission(2) reads missionList[1].
  static int Mission(int missionID) { return GlobalsManager::missionList[missionID - 1]->currentValue; }

  std::string CardPicture(int card) {
    return engine::Find("imgWord" + std::to_string(card))->GetComponent<engine::Image>()->sprite.path;
  }
  std::vector<std::string> CardPictures() {
    std::vector<std::string> pictures;
    for (int card = 1; card <= 4; ++card) pictures.push_back(CardPicture(card));
    return pictures;
  }
  bool Interactable(const std::string& name) {
    return engine::Find(name)->GetComponent<engine::Button>()->interactable;
  }
  std::string ParentName(const std::string& name) { return engine::Find(name)->parent()->name; }

  // Asks the game which card is right, counted from 1, and waits until the answer has gone.
  // Afterwards the next turn or the checkpoint is on screen.
  void PickRight() {
    Run("click imgWord" + std::to_string(Quiz().selectedCard));
    Run("wait " + std::to_string(kAnswerSeconds));
  }
  // Picks the first card that shows a word other than the asked one.
  int PickWrong() {
    // An empty card has word 0 in cardWord, which counts from 0 while cards count from 1. If card
    // 1 is right and card 2 is empty, card 3 is picked. The turn must show at least one wrong
    // word, or the search would run past the cards.
    GameQuizManager& quiz = Quiz();
    int card = 1;
    while (card == quiz.selectedCard || quiz.cardWord[card - 1] == 0) ++card;
    Run("click imgWord" + std::to_string(card));
    Run("wait " + std::to_string(kAnswerSeconds));
    return card;
  }
  void PlaySetRight(int picks) {
    for (int i = 0; i < picks; ++i) PickRight();
  }


};

TEST_F(QuizTest, FirstTurnAsksAWordOfTheSetOverFourDistinctPicturesOfTheSet) {
  GlobalsManager::useCloudServices = true;
  Open("gameQuiz");
  GameQuizManager& quiz = Quiz();

  EXPECT_EQ(GlobalsManager::selectedGameType, 2);
  EXPECT_TRUE(Logged("event sceneQuiz"));
  EXPECT_EQ(TextOf("txtBar"), "0 / 5");
  EXPECT_EQ(engine::Find("progressBar")->rect.sizeDelta.x, 0);
  EXPECT_EQ(TextOf("txtCoins"), "20");
  EXPECT_EQ(TextOf("txtWord"), GlobalsManager::GetWordName(WordAt(quiz.targetWord)) + "?");
  EXPECT_FALSE(Visible("panelReward"));
  EXPECT_FALSE(Visible("checkpoint"));
  EXPECT_FALSE(Visible("correct"));

  std::vector<std::string> pictures = CardPictures();
  // A set drops duplicates, so a size of 4 means four different pictures.
  EXPECT_EQ(std::set<std::string>(pictures.begin(), pictures.end()).size(), 4u);
  for (const std::string& picture : pictures) {
    // Cuts off the 13 characters of "words/images/" and reads the rest as the word's id:
    // "words/images/3" gives 3.
    int id = std::stoi(picture.substr(std::string("words/images/").size()));
    EXPECT_TRUE(id >= 1 && id <= 5) << picture;
  }
  EXPECT_EQ(CardPicture(quiz.selectedCard), "words/images/" + std::to_string(quiz.targetWord));
  // Compares the whole list, so the word must have been spoken exactly once and nothing else
  // played.
  EXPECT_EQ(audio_->PlayedClips(), std::vector<std::string>{"words/soundsfr/" + std::to_string(quiz.targetWord)});
}

TEST_F(QuizTest, TheStartMenuQuizEntryOpensTheFirstSet) {
  // Throws away the state SetUp prepared, so that the start menu itself has to choose the category
  // and the set.
  GlobalsManager::ResetForTests();
  engine::Prefs().SetString("rateRemind", "no");
  Open("start");
  Run("click btnQuiz");
  driver_.Settle();
  EXPECT_EQ(Scene(), "gameQuiz");
  EXPECT_EQ(TextOf("txtBar"), "0 / 5");
  EXPECT_TRUE(Quiz().targetWord >= 1 && Quiz().targetWord <= 5) << Quiz().targetWord;
}

TEST_F(QuizTest, FiveRightPicksAskEachWordOnceAndReachTheCheckpoint) {
  Open("gameQuiz");
  std::set<int> asked;
  for (int pick = 1; pick <= 5; ++pick) {
    // Read before the pick, because PickRight already moves on to the next turn.
    asked.insert(Quiz().targetWord);
    EXPECT_FALSE(Visible("checkpoint")) << "before pick " << pick;
    PickRight();
    // The fifth pick brings up the checkpoint, which hides the bar, so the bar is compared for the
    // first four only: after pick 2 it reads "2 / 5" and is two fifths wide.
    if (pick < 5) {
      EXPECT_EQ(TextOf("txtBar"), std::to_string(pick) + " / 5");
      EXPECT_FLOAT_EQ(Width("progressBar"), Width("emptyBar") * pick / 5);
    }
  }
  EXPECT_EQ(asked, (std::set<int>{1, 2, 3, 4, 5}));

  EXPECT_TRUE(Visible("checkpoint"));
  EXPECT_EQ(TextOf("txtCheckpoint"), "Checkpoint \nCongratulations!");
  EXPECT_EQ(TextOf("txtPoints"), "+35  points");
  EXPECT_FALSE(Visible("imgWord1"));
  EXPECT_FALSE(Visible("panelBar"));
  EXPECT_FALSE(Visible("btnBack"));
  EXPECT_FALSE(Visible("btnContinue"));
  std::vector<std::string> played = audio_->PlayedClips();
  EXPECT_EQ(std::count(played.begin(), played.end(), "sounds/correct"), 5);
  EXPECT_EQ(played.back(), "sounds/finish2");

  for (int id = 1; id <= 5; ++id) EXPECT_EQ(StoredStatus(id, "quizStatus"), 1) << id;
  EXPECT_EQ(StoredStatus(6, "quizStatus"), 0);
  EXPECT_EQ(GlobalsManager::wordQuizList.size(), 5u);
  EXPECT_EQ(GlobalsManager::points, 35);
  EXPECT_EQ(engine::Prefs().GetInt("points"), 35);
  EXPECT_EQ(Mission(10), 35);
  for (int id : {2, 4, 8, 13}) EXPECT_EQ(Mission(id), 35) << "mission " << id;
  EXPECT_TRUE(Logged("property quizCount=5"));

  Run("wait " + std::to_string(kWinSeconds));
  EXPECT_TRUE(Visible("btnContinue"));
  EXPECT_FLOAT_EQ(engine::Find("checkpoint")->rect.anchoredPosition.y, -750);
  EXPECT_FLOAT_EQ(engine::Find("imgPoints")->rect.anchoredPosition.x, 100);
  Run("click btnContinue");
  Run("frames 2");
  EXPECT_TRUE(Requested("gameQuizResult"));
}

// Starts from what a learn session leaves behind: section 1 and a list with words 41 and 42. The
// quiz has to switch the section to 2, or the result would show those two instead of words 1 to 5.
TEST_F(QuizTest, AfterALearnSessionTheResultShowsTheQuizSetAndContinuesTheQuiz) {
  GlobalsManager::selectedSection = 1;
  GlobalsManager::wordLearntList = {GlobalsManager::wordList[40], GlobalsManager::wordList[41]};
  Open("gameQuiz");
  EXPECT_EQ(GlobalsManager::selectedSection, 2);
  PlaySetRight(5);
  Run("wait " + std::to_string(kWinSeconds));
  Run("back");
  driver_.Settle();

  ASSERT_EQ(Scene(), "result");
  for (int n = 1; n <= 5; ++n) {
    engine::GameObject* card = engine::Find("wordRowPrefab" + std::to_string(n));
    ASSERT_NE(card, nullptr) << n;
    EXPECT_EQ(card->FindDescendant("imgWord")->GetComponent<engine::Image>()->sprite.path,
              "words/images/" + std::to_string(n));
  }
  EXPECT_EQ(engine::Find("wordRowPrefab6"), nullptr);
  Run("click btnContinue");
  driver_.Settle();
  EXPECT_EQ(Scene(), "gameQuiz");
}

// Words 96 to 100 are all that is left, so this one set finishes the category and pays 2 x 35 =
// 70.
TEST_F(QuizTest, TheSetThatCompletesTheCategoryPaysDoublePoints) {
  MarkQuizDone(1, 95);
  Open("gameQuiz");
  PlaySetRight(5);

  EXPECT_EQ(TextOf("txtCheckpoint"), "Double points \nCongratulations!");
  EXPECT_EQ(TextOf("txtPoints"), "+70  points");
  EXPECT_EQ(GlobalsManager::points, 70);
  EXPECT_EQ(Mission(10), 70);
  EXPECT_TRUE(GlobalsManager::missionList[1]->isCompleted);  // "Reach 50 points" pays 10 coins
  // The session starts with 20 coins and the completed mission adds 10.
  EXPECT_EQ(GlobalsManager::totalCoins, 30);
  EXPECT_EQ(TextOf("txtCoins"), "30");
}

// The marks are moved under the cards they belong to, so their parents tell which card was marked
// even after the reward panel has hidden the cards.
TEST_F(QuizTest, AWrongPickShowsTheRightCardAndOpensTheRewardPanel) {
  Open("gameQuiz");
  int right = Quiz().selectedCard;
  int touched = PickWrong();

  EXPECT_EQ(ParentName("wrong"), "imgWord" + std::to_string(touched));
  EXPECT_EQ(ParentName("correct"), "imgWord" + std::to_string(right));
  EXPECT_EQ(ParentName("txtPanel"), "imgWord" + std::to_string(right));
  EXPECT_TRUE(Visible("panelReward"));
  EXPECT_EQ(TextOf("txtCoinsCount"), "You have 20 coins");
  EXPECT_TRUE(Interactable("btnUseCoins"));
  for (const char* hidden : {"imgWord1", "imgWord4", "txtWord", "panelBar", "correct", "wrong"})
    EXPECT_FALSE(Visible(hidden)) << hidden;
  EXPECT_EQ(audio_->PlayedClips().back(), "sounds/wrong");
  EXPECT_EQ(GlobalsManager::points, 0);
  EXPECT_EQ(engine::Prefs().GetString("words"), "");
}

TEST_F(QuizTest, UseCoinsReplaysTheSameTurnForTenCoins) {
  Open("gameQuiz");
  // One right pick first, so that the replay happens in turn 2 and a fall back to the start of the
  // set would show in currentItem.
  PickRight();
  GameQuizManager& quiz = Quiz();
  std::vector<std::string> pictures = CardPictures();
  int asked = quiz.targetWord;
  PickWrong();

  Run("click btnUseCoins");
  Run("frames 1");
  EXPECT_FALSE(Visible("panelReward"));
  EXPECT_EQ(GlobalsManager::totalCoins, 10);
  EXPECT_EQ(engine::Prefs().GetInt("totalCoins"), 10);
  EXPECT_EQ(TextOf("txtCoins"), "10");
  // Both flags must be down again once the turn resumes, or the reward could be taken a second
  // time.
  EXPECT_FALSE(GlobalsManager::getReward || GlobalsManager::resumeReady);
  EXPECT_TRUE(Interactable("btnUseCoins"));
  EXPECT_EQ(TextOf("txtWord"), GlobalsManager::GetWordName(WordAt(asked)) + " ?");
  EXPECT_EQ(ParentName("txtPanel"), "panelContent");
  EXPECT_TRUE(Visible("panelBar"));
  EXPECT_EQ(CardPictures(), pictures);
  EXPECT_EQ(quiz.currentItem, 2);

  PickRight();
  EXPECT_EQ(TextOf("txtBar"), "2 / 5");
  // The repeated word counts as asked once it is answered, so the next turn has to ask another.
  EXPECT_NE(Quiz().targetWord, asked);
}

TEST_F(QuizTest, TheContinueButtonIsOfferedOnlyWhenTheBalanceCoversItsPrice) {
  struct Case {
    int coins;
    bool usable;
    int after;  // balance after paying, when usable
  };
  // Continuing costs 10, so 9 and 10 stand on either side of the limit. After a payment the panel
  // must judge the new balance: 30 leaves 20 and the button stays usable, while 10 leaves 0 and it
  // does not.
  for (Case c : {Case{0, false, 0}, Case{5, false, 5}, Case{9, false, 9}, Case{10, true, 0}, Case{30, true, 20}}) {
    SCOPED_TRACE(c.coins);
    Fresh();
    GlobalsManager::totalCoins = c.coins;
    Open("gameQuiz");
    PickWrong();
    EXPECT_EQ(TextOf("txtCoinsCount"), "You have " + std::to_string(c.coins) + " coins");
    EXPECT_EQ(Interactable("btnUseCoins"), c.usable);
    if (!c.usable) {
      EXPECT_FALSE(driver_.RunCommand("click btnUseCoins"));
      EXPECT_EQ(GlobalsManager::totalCoins, c.coins);
      continue;
    }
    Run("click btnUseCoins");
    Run("frames 1");
    EXPECT_EQ(GlobalsManager::totalCoins, c.after);
    PickWrong();
    EXPECT_EQ(TextOf("txtCoinsCount"), "You have " + std::to_string(c.after) + " coins");
    EXPECT_EQ(Interactable("btnUseCoins"), c.after >= GlobalsManager::useCoins);
  }
}

// A set pays 35 but only 10 fit below the largest int, so the total stops at the maximum.
TEST_F(QuizTest, PointsStopAtTheEndOfTheIntRange) {
  constexpr int kMax = std::numeric_limits<int>::max();
  GlobalsManager::points = kMax - 10;
  Open("gameQuiz");
  PlaySetRight(5);
  EXPECT_EQ(GlobalsManager::points, kMax);
  EXPECT_EQ(engine::Prefs().GetInt("points"), kMax);
  EXPECT_EQ(Mission(13), 5000) << "the top mission completes instead of seeing a negative total";
}

TEST_F(QuizTest, AShortSetTopsUpItsDecoysAndReachesItsCheckpoint) {
  // Leaves words 98, 99 and 100. Three words cannot fill four cards, so one picture comes from
  // outside the set, but only the three may be asked for.
  MarkQuizDone(1, 97);
  Open("gameQuiz");
  EXPECT_EQ(TextOf("txtBar"), "0 / 3");
  for (int pick = 1; pick <= 3; ++pick) {
    std::vector<std::string> pictures = CardPictures();
    EXPECT_EQ(std::set<std::string>(pictures.begin(), pictures.end()).size(), 4u) << "pick " << pick;
    EXPECT_TRUE(Quiz().targetWord >= 98) << Quiz().targetWord;
    PickRight();
  }
  EXPECT_TRUE(Visible("checkpoint"));
  // Points are paid per set and not per word: three words earn the same 35 as five, doubled here
  // because the category is complete.
  EXPECT_EQ(TextOf("txtPoints"), "+70  points");
  for (int id = 98; id <= 100; ++id) EXPECT_EQ(StoredStatus(id, "quizStatus"), 1) << id;
  // Word 1 was marked in memory only, so finding it stored shows that the save covers words
  // outside the set too.
  EXPECT_EQ(StoredStatus(1, "quizStatus"), 1);
  EXPECT_EQ(GlobalsManager::wordQuizList.size(), 3u);
}

TEST_F(QuizTest, ACategoryOfTwoWordsPlaysOnTwoCards) {
  // Keeps words 1 and 2, which leaves two of the four cards empty.
  GlobalsManager::wordList.resize(2);
  Open("gameQuiz");
  EXPECT_EQ(TextOf("txtBar"), "0 / 2");
  int shown = 0;
  for (int card = 1; card <= 4; ++card) shown += Visible("imgWord" + std::to_string(card));
  EXPECT_EQ(shown, 2);
  PickWrong();
  Run("click btnUseCoins");
  Run("frames 1");
  // Counted again after the paid replay, because bringing the cards back must not show the two
  // empty ones.
  shown = 0;
  for (int card = 1; card <= 4; ++card) shown += Visible("groupCard" + std::to_string(card));
  EXPECT_EQ(shown, 2);
  PlaySetRight(2);
  EXPECT_TRUE(Visible("checkpoint"));
  EXPECT_EQ(TextOf("txtPoints"), "+70  points");
}

TEST_F(QuizTest, ACategoryWithoutWordsGoesBackToStart) {
  // This category has no words in the test's list.
  GlobalsManager::selectedCategoryID = 2;
  Open("gameQuiz");
  EXPECT_TRUE(Requested("start"));
}

TEST_F(QuizTest, TheBackKeyLeadsToResultOnlyFromTheCheckpoint) {
  struct Case {
    const char* when;
    int rightPicks;
    bool wrongPick;
    const char* scene;
  };
  for (Case c : {Case{"playing", 0, false, "start"}, Case{"reward panel", 1, true, "start"},
                 Case{"checkpoint", 5, false, "result"}}) {
    SCOPED_TRACE(c.when);
    Fresh();
    Open("gameQuiz");
    PlaySetRight(c.rightPicks);
    if (c.wrongPick) PickWrong();
    Run("back");
    Run("frames 2");
    EXPECT_TRUE(Requested(c.scene));
    // Points come only with the checkpoint: one right pick before leaving is worth nothing, and
    // five are worth 35.
    EXPECT_EQ(GlobalsManager::points, c.rightPicks == 5 ? 35 : 0);
  }
}

// The setting covers only the automatic pronunciation. The listen button and the answer sounds
// play regardless.
TEST_F(QuizTest, PronunciationOffKeepsTheTurnSilentButTheListenButtonPlays) {
  GlobalsManager::wordSoundStatus = 0;
  Open("gameQuiz");
  EXPECT_TRUE(audio_->PlayedClips().empty());
  Run("click btnListen");
  EXPECT_EQ(audio_->PlayedClips(), std::vector<std::string>{"words/soundsfr/" + std::to_string(Quiz().targetWord)});
  PickRight();
  EXPECT_EQ(audio_->PlayedClips().back(), "sounds/correct");
}

// A wrong pick marks no word as done, so the restarted scene has to build the same set, words 1 to
// 5, in the same order.
TEST_F(QuizTest, RestartFromTheRewardPanelPlaysTheSameUnplayedWordsAgain) {
  Open("gameQuiz");
  PickWrong();
  // The scene's name is the same before and after, so the number of loads is what proves that it
  // was loaded again, and just once.
  int loads = engine::Engine::Get().SceneLoadCount();
  Run("click btnRewardRestart");
  driver_.Settle();
  EXPECT_EQ(Scene(), "gameQuiz");
  EXPECT_EQ(engine::Engine::Get().SceneLoadCount(), loads + 1);
  EXPECT_EQ(TextOf("txtBar"), "0 / 5");
  std::vector<int> set;
  for (const auto& word : Quiz().secondCopyList) set.push_back(word->wordID);
  EXPECT_EQ(set, (std::vector<int>{1, 2, 3, 4, 5}));
}

}  // namespace
