// Tests of the answer history API and the review schedule: answers dated by the
// moved wall clock, the table of answer sequences with their box and due date,
// and the order of the words due.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "core/AnswerHistory.h"
#include "core/Leitner.h"
#include "core/ReviewWords.h"
#include "engine/WallClock.h"

namespace {

constexpr std::int64_t kDay = Leitner::kSecondsPerDay;
// A fixed start keeps the due dates exact; with the running clock, a second passing between two
// calls could break the equalities below.
constexpr std::int64_t kStart = 1'760'000'000;  // a moment in October 2025

class LeitnerTest : public CoreTest {
 protected:
  // The base set-up runs first and the clock is fixed after it; TearDown undoes the two in reverse
  // order, so the moved clock does not leak into later tests.
  void SetUp() override {
    CoreTest::SetUp();
    engine::WallClock::Set(kStart);
  }
  void TearDown() override {
    engine::WallClock::UseSystemClock();
    CoreTest::TearDown();
  }
};

TEST_F(LeitnerTest, AnAnswerIsDatedByTheWallClockAndKeptInOrder) {
  // The last argument is left out here and the stored row has tolerant = false, so that is its
  // default. The second answer sets it and is dated 90 seconds later, by the moved clock.
  AnswerHistory::RecordAnswer(5, answer_mode::quiz, true);
  engine::WallClock::Move(90);
  AnswerHistory::RecordAnswer(6, answer_mode::type, false, true);

  const std::vector<engine::AnswerRow> expected = {
      {.wordID = 5, .mode = "quiz", .right = true, .tolerant = false, .time = kStart},
      {.wordID = 6, .mode = "type", .right = false, .tolerant = true, .time = kStart + 90}};
  EXPECT_EQ(AnswerHistory::Answers(), expected);
  EXPECT_TRUE(Store().HasPendingChanges());
}

struct Step {
  std::int64_t at;  // seconds after the start
  // A reference, so it must name a string that outlives the table, as the answer_mode constants
  // do. It also means that a Step can be copied but not assigned.
  const std::string& mode;
  bool right;
};

struct Case {
  const char* name;
  std::vector<Step> steps;
  int box;
  std::int64_t due;  // seconds after the start; unused for box 0
  int right;
  int wrong;
};

// The waits double from box to box: 1, 2, 4, 8 and 16 days. Right answers on days 1, 3, 7 and 15
// therefore lead to box 5, due on day 15 + 16 = 31. Learning steps count as seen but not as right
// or wrong.
TEST_F(LeitnerTest, AnswerSequencesGiveTheirBoxAndDueDate) {
  const std::string& learn = answer_mode::learn;
  const std::string& quiz = answer_mode::quiz;
  const std::string& review = answer_mode::reviewWord;
  const std::vector<Case> cases = {
      {"a learnt card waits a day", {{0, learn, true}}, 1, kDay, 0, 0},
      {"a card taken back at once is not scheduled", {{0, learn, false}}, 0, 0, 0, 0},
      {"taking a card back keeps its box", {{0, learn, true}, {5, learn, false}}, 1, kDay, 0, 0},
      {"a right answer the same day does not skip the wait", {{0, learn, true}, {60, quiz, true}}, 1, kDay, 1, 0},
      {"one second early changes nothing", {{0, learn, true}, {kDay - 1, review, true}}, 1, kDay, 1, 0},
      {"right when due: box 2 for two days", {{0, learn, true}, {kDay, review, true}}, 2, 3 * kDay, 1, 0},
      {"right again when due: box 3 for four days",
       {{0, learn, true}, {kDay, review, true}, {3 * kDay, review, true}}, 3, 7 * kDay, 2, 0},
      {"the climb to box 5 waits sixteen days",
       {{0, learn, true}, {kDay, review, true}, {3 * kDay, review, true}, {7 * kDay, review, true},
        {15 * kDay, review, true}},
       5, 31 * kDay, 4, 0},
      {"box 5 is the last",
       {{0, learn, true}, {kDay, review, true}, {3 * kDay, review, true}, {7 * kDay, review, true},
        {15 * kDay, review, true}, {31 * kDay, review, true}},
       5, 47 * kDay, 5, 0},
      {"a late answer counts the wait from the answer", {{0, learn, true}, {5 * kDay, review, true}}, 2, 7 * kDay, 1, 0},
      {"a wrong answer goes back to box 1",
       {{0, learn, true}, {kDay, review, true}, {3 * kDay, review, true}, {7 * kDay + 30, review, false}},
       1, 8 * kDay + 30, 2, 1},
      {"a word first met in a game enters box 1", {{0, quiz, true}}, 1, kDay, 1, 0},
      {"a word first missed in a game enters box 1", {{0, quiz, false}}, 1, kDay, 0, 1},
      {"a wrong answer before due still drops", {{0, quiz, true}, {kDay, quiz, true}, {kDay + 9, quiz, false}},
       1, 2 * kDay + 9, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the history between cases, since they share word 42 and the earlier answers would
    // otherwise take part in the next schedule.
    Store().DeleteAll();
    for (const Step& step : c.steps) {
      // Step times are counted from the start, not from the previous step, so the clock is set and
      // not moved.
      engine::WallClock::Set(kStart + step.at);
      AnswerHistory::RecordAnswer(42, step.mode, step.right);
    }
    const std::map<int, WordReview>& reviews = AnswerHistory::Reviews();
    // Holds for box 0 as well: a word that was answered but not scheduled still has a review entry
    // with its counts.
    ASSERT_EQ(reviews.size(), 1u);
    const WordReview& review = reviews.at(42);
    EXPECT_EQ(review.box, c.box);
    if (c.box > 0) {
      EXPECT_EQ(review.due, kStart + c.due);
    }
    EXPECT_EQ(review.seen, static_cast<int>(c.steps.size()));
    EXPECT_EQ(review.right, c.right);
    EXPECT_EQ(review.wrong, c.wrong);
    EXPECT_EQ(review.last, kStart + c.steps.back().at);
  }
}

// Near the top of the range, adding a day to the raw clock would overflow. The stored time is held
// at kLatestAnswerTime, which leaves room for the wait, so the due date is exactly that limit plus
// a day.
TEST_F(LeitnerTest, AnswersFarInTheFutureScheduleWithoutOverflow) {
  engine::WallClock::Set(std::numeric_limits<std::int64_t>::max() - 10);
  AnswerHistory::RecordAnswer(7, answer_mode::learn, true);
  AnswerHistory::RecordAnswer(7, answer_mode::quiz, false);
  EXPECT_EQ(AnswerHistory::Answers().back().time, engine::kLatestAnswerTime);
  const WordReview review = ReviewWords::Of(7);
  EXPECT_EQ(review.box, 1);
  EXPECT_EQ(review.due, engine::kLatestAnswerTime + kDay);
  EXPECT_TRUE(ReviewWords::Due().empty());
  EXPECT_EQ(ReviewWords::LearntPerDay(7).size(), 7u);
}

// Word 30 is answered right on day 1 and moves to box 2, due on day 1 + 2 = 3. Word 10 is missed
// on day 1 and is due on day 2. Word 20 is left alone and stays due on day 1.
TEST_F(LeitnerTest, TheWordsDueComeLongestOverdueFirst) {
  AnswerHistory::RecordAnswer(30, answer_mode::learn, true);  // due after day 1
  AnswerHistory::RecordAnswer(20, answer_mode::learn, true);  // due after day 1, the same second
  engine::WallClock::Move(kDay);
  AnswerHistory::RecordAnswer(10, answer_mode::quiz, false);   // due after day 2
  AnswerHistory::RecordAnswer(30, answer_mode::reviewEar, true);  // box 2: due after day 3
  AnswerHistory::RecordAnswer(40, answer_mode::learn, false);  // never scheduled

  const std::map<int, WordReview>& reviews = AnswerHistory::Reviews();
  // A word is due from the very second of its due date; the last check, one second earlier, finds
  // none.
  EXPECT_EQ(Leitner::DueWords(reviews, kStart + kDay), (std::vector<int>{20}));
  EXPECT_EQ(Leitner::DueWords(reviews, kStart + 2 * kDay), (std::vector<int>{20, 10}));
  // The order 20, 10, 30 follows the due days 1, 2 and 3. It is not the order of the ids, which is
  // how the map would list them.
  EXPECT_EQ(Leitner::DueWords(reviews, kStart + 3 * kDay), (std::vector<int>{20, 10, 30}));
  EXPECT_TRUE(Leitner::DueWords(reviews, kStart + kDay - 1).empty());
}

}  // namespace
