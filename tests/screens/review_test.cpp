// Screen tests of the review: the start screen's "n words to review" line, a
// session over a fixture history of three due words played to its checkpoint,
// a wrong pick sending its word back to box 1, and the three ways of asking.
#include <set>
#include <string>
#include <vector>

#include "ScreenTest.h"
#include "core/AnswerHistory.h"
#include "core/ReviewWords.h"
#include "engine/WallClock.h"
#include "games/ReviewManager.h"

namespace {

constexpr std::int64_t kDay = Leitner::kSecondsPerDay;
// The frozen present of these tests. Exact checks such as due == kNow + 2 * kDay hold only because
// the scripted waits leave this clock where it was set.
constexpr std::int64_t kNow = 1'760'000'000;

class ReviewTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    engine::WallClock::Set(kNow);
    engine::Prefs().SetString("rateRemind", "no");
    ChooseFirstCategory(2);
  }
  // The clock set in SetUp is global state, so it is handed back to the system here and does not
  // carry over into the next test.
  void TearDown() override {
    engine::WallClock::UseSystemClock();
    ScreenTest::TearDown();
  }

  // Answers given `daysAgo` days before now.
  static void Answer(int wordID, const std::string& mode, bool right, std::int64_t daysAgo) {
    // RecordAnswer takes no time argument, so the clock is moved back for the call and returned to
    // kNow afterwards. Calls for one word belong in time order, oldest first.
    engine::WallClock::Set(kNow - daysAgo * kDay);
    AnswerHistory::RecordAnswer(wordID, mode, right);
    engine::WallClock::Set(kNow);
  }

  ReviewManager& Review() {
    auto* review = engine::Engine::Get().ActiveScene()->FindBehaviourOfType<ReviewManager>();
    EXPECT_NE(review, nullptr);
    return *review;
  }
  // PictureForWord turns use btnChoice objects, while both other ways use imgWord; choice 2 gives
  // btnChoice2 or imgWord2. Choices count from 1, and the name fits the turn on screen at the time
  // of the call.
  std::string ChoiceName(int choice) {
    return (Review().ask == ReviewManager::Ask::PictureForWord ? "btnChoice" : "imgWord") + std::to_string(choice);
  }
  // The wait lets the screen finish with the pick, so after a right one Review() already describes
  // the next turn or the checkpoint is up. Read anything about the current turn before calling
  // this.
  void Pick(int choice) {
    Run("click " + ChoiceName(choice));
    Run("wait 1.3");
  }
  void PickRight() { Pick(Review().rightChoice); }
  // Needs at least one recorded answer, since back() on an empty list is undefined.
  const engine::AnswerRow& LastAnswer() { return AnswerHistory::Answers().back(); }
};

// Whichever way a turn asks (pictures or names), the digit keys pick as in the quizzes.
TEST_F(ReviewTest, TheDigitKeysPickTheChoices) {
  // A first right answer puts a word in box 1, due one day later. Learned two days ago, these
  // three have been due since yesterday.
  for (int wordID : {3, 7, 12}) Answer(wordID, answer_mode::learn, true, 2);
  Open("review");
  for (int turn = 0; turn < 3; ++turn) {
    Run("key " + std::to_string(Review().rightChoice));
    Run("wait 1.3");
    ASSERT_FALSE(AnswerHistory::Answers().empty());
    EXPECT_TRUE(LastAnswer().mode.starts_with("review") && LastAnswer().right) << "turn " << turn;
  }
  EXPECT_TRUE(Visible("checkpoint"));
}

TEST_F(ReviewTest, ThreeDueWordsPlayToTheCheckpointAndMoveUpABox) {
  for (int wordID : {3, 7, 12}) Answer(wordID, answer_mode::learn, true, 2);
  Answer(20, answer_mode::learn, true, 0);  // due only tomorrow
  Open("start");
  EXPECT_TRUE(Visible("btnReview"));
  EXPECT_EQ(TextOf("txtReview"), "3 words to review");

  Run("click btnReview");
  ASSERT_EQ(Scene(), "review");
  EXPECT_EQ(TextOf("txtBar"), "0 / 3");
  std::vector<int> asked;
  for (int turn = 0; turn < 3; ++turn) {
    // Taken before the pick, which moves the review on to the next word.
    asked.push_back(Review().asked->wordID);
    PickRight();
    EXPECT_TRUE(AnswerHistory::IsKnownMode(LastAnswer().mode) && LastAnswer().mode.starts_with("review"));
    EXPECT_TRUE(LastAnswer().right);
  }
  EXPECT_EQ(asked, (std::vector<int>{3, 7, 12}));
  EXPECT_TRUE(Visible("checkpoint"));
  EXPECT_EQ(TextOf("txtCheckpoint"), "Checkpoint \nCongratulations!");
  // Each right pick earns 5 points, so three turns give 15.
  EXPECT_EQ(TextOf("txtPoints"), "+15  points");
  EXPECT_EQ(GlobalsManager::points, 15);
  EXPECT_EQ(engine::Prefs().GetInt("points"), 15);
  for (int wordID : {3, 7, 12}) {
    // Box 1 moves up to box 2, whose interval is two days counted from the answer, not from the
    // old due time.
    EXPECT_EQ(ReviewWords::Of(wordID).box, 2) << wordID;
    EXPECT_EQ(ReviewWords::Of(wordID).due, kNow + 2 * kDay) << wordID;
  }
  EXPECT_EQ(ReviewWords::Of(20).box, 1);

  Run("wait 1.6");
  Run("click btnContinue");
  EXPECT_EQ(Scene(), "start");
  // The three words are now due in two days and word 20 tomorrow, so nothing is left to offer.
  EXPECT_FALSE(Visible("btnReview"));
}

TEST_F(ReviewTest, AWrongPickSendsTheWordBackToBoxOneAndCoinsReplayTheTurn) {
  // Each answer falls exactly on its word's due day, because an earlier right one would not raise
  // the box: box 1 from day -10 is due on -9, box 2 from -9 on -7, and box 3 from -7 on -3.
  Answer(9, answer_mode::learn, true, 10);
  Answer(9, answer_mode::reviewWord, true, 9);  // box 2
  Answer(9, answer_mode::reviewWord, true, 7);  // box 3, due three days ago
  ASSERT_EQ(ReviewWords::Of(9).box, 3);
  Open("review");
  EXPECT_EQ(TextOf("txtBar"), "0 / 1");
  ReviewManager& review = Review();
  // The right choice and a copy of the four words are kept from before the pick, to show that the
  // paid replay brings back the same turn unshuffled.
  const int right = review.rightChoice;
  const std::array<int, 4> choices = review.choiceWord;
  Pick(right == 1 ? 2 : 1);

  EXPECT_FALSE(LastAnswer().right);
  EXPECT_EQ(ReviewWords::Of(9).box, 1);
  EXPECT_EQ(ReviewWords::Of(9).due, kNow + kDay);
  EXPECT_TRUE(Visible("panelReward"));
  EXPECT_EQ(audio_->PlayedClips().back(), "sounds/wrong");

  Run("click btnUseCoins");
  Run("frames 1");
  EXPECT_FALSE(Visible("panelReward"));
  EXPECT_EQ(GlobalsManager::totalCoins, 10);
  EXPECT_EQ(review.asked->wordID, 9);
  EXPECT_EQ(review.choiceWord, choices);
  EXPECT_TRUE(Visible(ChoiceName(right)));
  PickRight();
  EXPECT_TRUE(Visible("checkpoint"));
  EXPECT_EQ(TextOf("txtPoints"), "+5  points");
  EXPECT_EQ(ReviewWords::Of(9).box, 1);  // a right answer the same day waits for tomorrow
}

TEST_F(ReviewTest, TurnsAreAskedThreeWaysAndByEarOnlyWithPronunciationOn) {
  for (bool pronunciation : {true, false}) {
    SCOPED_TRACE(pronunciation ? "pronunciation on" : "pronunciation off");
    // Starts over for the second setting. This calls the base SetUp directly, so the preference
    // and the category from ReviewTest::SetUp have to be set again.
    ScreenTest::SetUp();
    engine::Prefs().SetString("rateRemind", "no");
    ChooseFirstCategory(2);
    GlobalsManager::wordSoundStatus = pronunciation ? 1 : 0;
    // Six sessions of five turns use up exactly 30 words, since each right pick moves its word to
    // a later day.
    for (int wordID = 1; wordID <= 30; ++wordID) Answer(wordID, answer_mode::learn, true, 2);
    std::set<std::string> modes;
    for (int session = 0; session < 6; ++session) {
      Open("review");
      for (int turn = 0; turn < 5; ++turn) {
        ReviewManager& review = Review();
        const std::string recording = "words/soundsfr/" + std::to_string(review.asked->wordID);
        const std::vector<std::string> played = audio_->PlayedClips();
        const bool heard = !played.empty() && played.back() == recording;
        // A PictureForWord turn stays silent even with pronunciation on. The clip is compared with
        // the asked word's own recording, so one left from an earlier turn does not count.
        EXPECT_EQ(heard, pronunciation && review.ask != ReviewManager::Ask::PictureForWord);
        EXPECT_EQ(Visible("groupChoices"), review.ask == ReviewManager::Ask::PictureForWord);
        EXPECT_EQ(Visible("groupCards"), review.ask != ReviewManager::Ask::PictureForWord);
        if (review.ask == ReviewManager::Ask::WordForPicture) {
          EXPECT_EQ(TextOf("txtWord"), GlobalsManager::GetWordName(*review.asked) + "?");
        }
        PickRight();
        modes.insert(LastAnswer().mode);
      }
    }
    if (pronunciation)
      EXPECT_EQ(modes, (std::set<std::string>{"reviewEar", "reviewPicture", "reviewWord"}));
    else
      EXPECT_EQ(modes, (std::set<std::string>{"reviewPicture", "reviewWord"}));
  }
}

TEST_F(ReviewTest, WithNothingDueTheReviewGoesBackToStart) {
  // Answered just now, the word is in the history but due only at kNow + kDay.
  Answer(5, answer_mode::learn, true, 0);
  Open("review");
  EXPECT_TRUE(Requested("start"));
}

}  // namespace
