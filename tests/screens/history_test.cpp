// Screen tests of the answer history: the learn session's steps and the quiz's
// picks are recorded, dated by the wall clock, and reach the file with the frame
// that shows them.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ScreenTest.h"
#include "core/AnswerHistory.h"
#include "engine/WallClock.h"
#include "games/GameQuizManager.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kNow = 1'760'000'000;

class HistoryScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    folder_ = fs::path(testing::TempDir()) /
              ("motmot-history-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(getpid()));
    fs::remove_all(folder_);
    engine::SetPrefs(std::make_unique<engine::PrefStore>((folder_ / "prefs.sqlite").string()));
    engine::WallClock::Set(kNow);
  }
  void TearDown() override {
    ScreenTest::TearDown();
    engine::SetPrefs(nullptr);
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
  Run("click btnPrev");
  EXPECT_EQ(AnswersInFile(), (std::vector<engine::AnswerRow>{Row(1, "learn", true, kNow),
                                                             Row(2, "learn", true, kNow + 30),
                                                             Row(2, "learn", false, kNow + 30)}));
}

TEST_F(HistoryScreenTest, EveryQuizPickIsRecordedRightOrWrongWithItsFrame) {
  ChooseFirstCategory(2);
  Open("gameQuiz");
  auto* quiz = engine::Engine::Get().ActiveScene()->FindBehaviourOfType<GameQuizManager>();
  const int first = quiz->targetWord;
  Run("click imgWord" + std::to_string(quiz->selectedCard));
  EXPECT_EQ(AnswersInFile(), std::vector<engine::AnswerRow>{Row(first, "quiz", true, kNow)});

  Run("wait 1.6");
  const int second = quiz->targetWord;
  const int wrongCard = quiz->selectedCard == 1 ? 2 : 1;
  engine::WallClock::Move(5);
  Run("click imgWord" + std::to_string(wrongCard));
  EXPECT_EQ(AnswersInFile(), (std::vector<engine::AnswerRow>{Row(first, "quiz", true, kNow),
                                                             Row(second, "quiz", false, kNow + 5)}));
  EXPECT_EQ(AnswerHistory::Answers(), AnswersInFile());
}

}  // namespace
