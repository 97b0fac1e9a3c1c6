// Screen tests of the statistics screen: the bars of the words learnt on each of
// the last 30 days, the words most often wrong, the summary line, the empty
// screen of a fresh install and the way in from the start menu.
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "ScreenTest.h"
#include "core/AnswerHistory.h"
#include "core/Leitner.h"
#include "engine/WallClock.h"

namespace {

constexpr std::int64_t kDay = Leitner::kSecondsPerDay;
constexpr std::int64_t kNow = 1'760'000'000;  // 9 October 2025, 08:53 UTC
constexpr float kChartHeight = 700;  // height of "groupBars" in statistics.json

class StatisticsTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (const char* tz = std::getenv("TZ")) previousTz_ = tz;
    setenv("TZ", "UTC", 1);
    tzset();
    engine::WallClock::Set(kNow);
    engine::Prefs().SetString("rateRemind", "no");
    ChooseFirstCategory(1);
  }
  void TearDown() override {
    engine::WallClock::UseSystemClock();
    if (previousTz_) setenv("TZ", previousTz_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
    ScreenTest::TearDown();
  }

  static void Answer(int wordID, const std::string& mode, bool right, std::int64_t secondsAgo) {
    engine::WallClock::Set(kNow - secondsAgo);
    AnswerHistory::RecordAnswer(wordID, mode, right);
    engine::WallClock::Set(kNow);
  }
  static float BarHeight(int day) {
    return engine::Find("barDay" + std::to_string(day) + "/imgBar")->rect.sizeDelta.y;
  }

  std::optional<std::string> previousTz_;
};

TEST_F(StatisticsTest, BarsCountWordsOnTheDayTheyWereFirstLearntAndRowsTheMostOftenWrong) {
  for (int wordID : {1, 2, 3}) Answer(wordID, answer_mode::learn, true, 3600);
  for (int wordID : {4, 5}) Answer(wordID, answer_mode::learn, true, kDay);
  Answer(6, answer_mode::learn, true, 29 * kDay);
  Answer(7, answer_mode::learn, true, 30 * kDay);  // before the chart
  Answer(8, answer_mode::learn, true, 10 * kDay);
  Answer(8, answer_mode::learn, true, 60);  // learnt again today: still counts ten days ago
  Answer(9, answer_mode::learn, false, 60);  // a card taken back is not learnt
  for (bool right : {false, true, false, false}) Answer(10, answer_mode::quiz, right, 2 * kDay);
  Answer(12, answer_mode::reviewWord, false, 2 * kDay);
  Answer(11, answer_mode::quiz, false, kDay);
  Answer(13, answer_mode::quiz, true, 2 * kDay);
  for (int wordID = 1; wordID <= 8; ++wordID) GlobalsManager::wordList[wordID - 1]->learnStatus = 1;

  Open("statistics");
  EXPECT_EQ(TextOf("txtChartMax"), "3");
  EXPECT_FLOAT_EQ(BarHeight(30), kChartHeight);
  EXPECT_FLOAT_EQ(BarHeight(29), kChartHeight * 2 / 3);
  EXPECT_FLOAT_EQ(BarHeight(20), kChartHeight / 3);
  EXPECT_FLOAT_EQ(BarHeight(1), kChartHeight / 3);
  EXPECT_FLOAT_EQ(BarHeight(2), 6);  // a day without a word keeps a stub
  EXPECT_EQ(TextOf("barDay30/txtBarValue"), "3");
  EXPECT_FALSE(Visible("barDay2/txtBarValue"));
  EXPECT_EQ(engine::Find("barDay31"), nullptr);

  EXPECT_EQ(TextOf("wrongRowPrefab1/txtRowWord"), GlobalsManager::GetWordName(*GlobalsManager::wordList[9]));
  EXPECT_EQ(TextOf("wrongRowPrefab1/txtRowCounts"), "3 wrong  ·  1 right");
  EXPECT_EQ(TextOf("wrongRowPrefab1/txtRowBox"), "box 1");
  EXPECT_EQ(TextOf("wrongRowPrefab2/txtRowWord"), GlobalsManager::GetWordName(*GlobalsManager::wordList[10]));
  EXPECT_EQ(TextOf("wrongRowPrefab3/txtRowWord"), GlobalsManager::GetWordName(*GlobalsManager::wordList[11]));
  EXPECT_EQ(TextOf("wrongRowPrefab3/txtRowCounts"), "1 wrong  ·  0 right");
  EXPECT_EQ(engine::Find("wrongRowPrefab4"), nullptr);
  EXPECT_FALSE(Visible("txtNoWrong"));
  EXPECT_EQ(engine::Find("wrongRowPrefab1/imgRowWord")->GetComponent<engine::Image>()->sprite.path, "words/images/10");

  // Due: 4 to 8 learnt a day or more ago, and 10 to 13 answered; 1 to 3 and 9 not.
  EXPECT_EQ(TextOf("txtSummary"), "8 words learnt  ·  7 answers  ·  9 to review");
}

TEST_F(StatisticsTest, AFreshInstallShowsEmptyDaysAndNoWrongWords) {
  Open("statistics");
  for (int day = 1; day <= 30; ++day) EXPECT_FLOAT_EQ(BarHeight(day), 6) << day;
  EXPECT_TRUE(Visible("txtNoWrong"));
  EXPECT_EQ(engine::Find("wrongRowPrefab1"), nullptr);
  EXPECT_EQ(TextOf("txtSummary"), "0 words learnt  ·  0 answers  ·  0 to review");
}

TEST_F(StatisticsTest, TheStartMenuOpensItAndBackLeadsToStart) {
  Open("start");
  Run("click btnOpenMenu");
  Run("click btnMenuStatistics");
  EXPECT_EQ(Scene(), "statistics");
  Run("back");
  EXPECT_EQ(Scene(), "start");
}

}  // namespace
