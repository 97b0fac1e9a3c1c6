// Screen tests of the answer history: the learn session's steps, the picture
// scenes' decisions, the quiz's picks, the falling-words touches and misses and
// the spelt or lost words are recorded, dated by the wall clock, and reach the
// file with the frame that shows them.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ScreenTest.h"
#include "core/AnswerHistory.h"
#include "core/Records.h"
#include "engine/WallClock.h"
#include "games/GameFallManager.h"
#include "games/GameQuizManager.h"
#include "games/GameTypeManager.h"

namespace {

namespace fs = std::filesystem;

// The tests play real scenes through scripted commands and compare the rows stored in the
// preferences file with the rows that play should have produced. The fixture gives each test its
// own database and holds the wall clock at kNow, so expected rows can be exact, times included.
// WallClock::Move then puts a known distance between one answer and the next. AnswersInFile reads
// through a second PrefStore, so an answer that has not yet reached the file counts as absent.
constexpr std::int64_t kNow = 1'760'000'000;

class HistoryScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Test name and process id together keep tests that run in parallel processes from sharing a
    // database.
    folder_ = fs::path(testing::TempDir()) /
              ("motmot-history-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(getpid()));
    // Process ids recur, so a folder left by an interrupted run could otherwise add old rows to
    // this one.
    fs::remove_all(folder_);
    engine::SetPrefs(std::make_unique<engine::PrefStore>((folder_ / "prefs.sqlite").string()));
    engine::WallClock::Set(kNow);
  }
  void TearDown() override {
    ScreenTest::TearDown();
    // The store is let go before remove_all deletes the file it works on.
    engine::SetPrefs(nullptr);
    // The clock is global: without this the fixed time would carry over into later tests of the
    // same process.
    engine::WallClock::UseSystemClock();
    fs::remove_all(folder_);
  }

  // The history as another process would read it from the file now.
  std::vector<engine::AnswerRow> AnswersInFile() const {
    return engine::PrefStore((folder_ / "prefs.sqlite").string()).Answers();
  }
  static engine::AnswerRow Row(int wordID, const std::string& mode, bool right, std::int64_t time) {
    return {.wordID = wordID, .mode = mode, .right = right, .tolerant = false, .time = time};
  }

  fs::path folder_;
};

TEST_F(HistoryScreenTest, LearnStepsForwardAndBackAreRecordedAsTheyShow) {
  ChooseFirstCategory(1);
  Open("learn");
  Run("click btnNext");
  EXPECT_EQ(AnswersInFile(), std::vector<engine::AnswerRow>{Row(1, "learn", true, kNow)});

  engine::WallClock::Move(30);
  Run("click btnNext");
  // The step back adds a second row for word 2, marked wrong; the earlier right row stays. Both
  // carry kNow + 30, so their order in the list is the order of the steps.
  Run("click btnPrev");
  EXPECT_EQ(AnswersInFile(), (std::vector<engine::AnswerRow>{Row(1, "learn", true, kNow),
                                                             Row(2, "learn", true, kNow + 30),
                                                             Row(2, "learn", false, kNow + 30)}));
}

TEST_F(HistoryScreenTest, EveryQuizPickIsRecordedRightOrWrongWithItsFrame) {
  ChooseFirstCategory(2);
  Open("gameQuiz");
  auto* quiz = engine::Engine::Get().ActiveScene()->FindBehaviourOfType<GameQuizManager>();
  // Read before the click, because the manager moves on to another word afterwards.
  const int first = quiz->targetWord;
  Run("click imgWord" + std::to_string(quiz->selectedCard));
  EXPECT_EQ(AnswersInFile(), std::vector<engine::AnswerRow>{Row(first, "quiz", true, kNow)});

  Run("wait 1.6");
  const int second = quiz->targetWord;
  // Picks a card that is surely wrong: card 2 when the right one is 1, otherwise card 1.
  const int wrongCard = quiz->selectedCard == 1 ? 2 : 1;
  engine::WallClock::Move(5);
  Run("click imgWord" + std::to_string(wrongCard));
  EXPECT_EQ(AnswersInFile(), (std::vector<engine::AnswerRow>{Row(first, "quiz", true, kNow),
                                                             Row(second, "quiz", false, kNow + 5)}));
  EXPECT_EQ(AnswerHistory::Answers(), AnswersInFile());
}

TEST_F(HistoryScreenTest, EachPictureSceneDecisionIsALearnStepLearntRightPostponedWrong) {
  ChooseFirstCategory(1);
  GlobalsManager::premiumGroup = 1;
  Open("learnPremium");
  Run("click btnLearnt");
  engine::WallClock::Move(9);
  Run("click btnPostponed");
  // The picture words have ids of their own but share the mode "learn" with the flash cards.
  EXPECT_EQ(AnswersInFile(), (std::vector<engine::AnswerRow>{Row(100101, "learn", true, kNow),
                                                             Row(100102, "learn", false, kNow + 9)}));
}

TEST_F(HistoryScreenTest, EachTapOnATargetAnswersTheObjectAskedFor) {
  ChooseFirstCategory(1);
  GlobalsManager::premiumGroup = 1;
  Open("playPremium");
  const int asked = GlobalsManager::selectedPlayPremiumWord->wordID;
  // A wrong tap is recorded under the word asked for, not the object tapped, and the same word
  // stays asked for the tap that follows.
  Run("click target0");
  engine::WallClock::Move(3);
  Run("click targetCorrect");
  EXPECT_EQ(AnswersInFile(), (std::vector<engine::AnswerRow>{Row(asked, "find", false, kNow),
                                                             Row(asked, "find", true, kNow + 3)}));
}

TEST_F(HistoryScreenTest, FallingWordsRecordsTheRightTouchTheWrongTouchAndTheMissedWord) {
  ChooseFirstCategory(3);
  Open("gameFall");
  Run("wait 4.05");
  auto* fall = engine::Engine::Get().ActiveScene()->FindBehaviourOfType<GameFallManager>();
  // Both lambdas read leftRight when called, so they follow the current turn. They hold a copy of
  // the pointer and belong to this opening of the scene only.
  const auto asked = [fall] { return std::string(fall->leftRight == 0 ? "imgWord1" : "imgWord2"); };
  const auto decoy = [fall] { return std::string(fall->leftRight == 0 ? "imgWord2" : "imgWord1"); };
  const int first = fall->targetWord;
  Run("click " + asked());
  EXPECT_EQ(AnswersInFile(), std::vector<engine::AnswerRow>{Row(first, "fall", true, kNow)});

  Run("wait 0.55");
  const int second = fall->targetWord;
  engine::WallClock::Move(4);
  Run("click " + decoy());
  EXPECT_EQ(AnswersInFile().back(), Row(second, "fall", false, kNow + 4));

  Open("gameFall");
  Run("wait 4.05");
  // The scene was opened anew, so its manager has to be looked up again.
  fall = engine::Engine::Get().ActiveScene()->FindBehaviourOfType<GameFallManager>();
  const int missed = fall->targetWord;
  // Waits in tenths until the turn closes, at most 100 times or 10 seconds, so a picture that
  // never lands fails the assertion below instead of hanging.
  for (int tenths = 0; fall->turnOpen && tenths < 100; ++tenths) Run("wait 0.1");
  ASSERT_FALSE(fall->turnOpen) << "a picture reaches the end zone";
  // One right touch, one wrong touch and one miss: reopening the scene added nothing.
  EXPECT_EQ(AnswersInFile().size(), 3u);
  EXPECT_EQ(AnswersInFile().back(), Row(missed, "fall", false, kNow + 4)) << "the word not found in time";
}

TEST_F(HistoryScreenTest, SpellingRecordsTheSpeltWordWithItsLastLetterAndTheLostWordOnce) {
  ChooseFirstCategory(4);
  // With every other word at 1, word 1 is the one left to spell.
  for (const auto& w : GlobalsManager::wordList) w->typeStatus = 1;
  GlobalsManager::wordList[0]->typeStatus = 0;
  *WordNameField(*GlobalsManager::wordList[0], GlobalsManager::fieldLanguage) = "chat";
  Open("gameType");
  for (const char* key : {"c", "h", "a"}) {
    Run(std::string("key ") + key);
    Run("wait 0.35");
  }
  EXPECT_TRUE(AnswersInFile().empty()) << "letters are not answers";
  Run("key t");
  EXPECT_EQ(AnswersInFile(), std::vector<engine::AnswerRow>{Row(1, "type", true, kNow)});
  Run("wait 1.4");
  EXPECT_EQ(AnswersInFile().size(), 1u) << "the checkpoint adds no row";

  // Back to 0, so that the second opening asks for word 1 again.
  GlobalsManager::wordList[0]->typeStatus = 0;
  Open("gameType");
  // The wall clock stands still during scripted waits, so the loss is dated exactly kNow + 60
  // although it comes some 21 seconds into play.
  engine::WallClock::Move(60);
  Run("wait 21.1");
  ASSERT_TRUE(engine::Find("panelReward")->activeInHierarchy()) << "the time ran out";
  // Time for a second row to appear if the loss were recorded on more than one frame.
  Run("wait 2");
  EXPECT_EQ(AnswersInFile(), (std::vector<engine::AnswerRow>{Row(1, "type", true, kNow), Row(1, "type", false, kNow + 60)}));
}

}  // namespace
