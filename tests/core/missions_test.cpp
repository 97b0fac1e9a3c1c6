// Missions: the built-in table, progress reports, completion paying coins at once,
// mission 12 fed by the three game missions, acknowledgement and what is saved.
#include <algorithm>
#include <limits>
#include <vector>

#include "tests/core/CoreFixture.h"

namespace {

// Sends progress reports to the static mission functions of GlobalsManager and checks what they
// leave in the mission list, the coin balance, the stored values and the analytics calls.
// ProcessMissionValue sets a mission's value, ProcessMissionIncrement adds to it, and both stop at
// the target, where the mission completes and its coins are paid. The list and the balance are
// static, so the set-up runs StartUp to give a test its 20 coins and 13 missions. A finished
// mission stays on show until ClickMissionComplete acknowledges it.
class MissionsTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    StartUp();  // 20 coins
  }
  // Relies on the list being in id order without gaps, so id 1 is at index 0 and id 13 at index
  // 12. An id of 0 or 14 makes at() throw instead of reading outside the list.
  static Mission& M(int id) { return *GlobalsManager::missionList.at(static_cast<std::size_t>(id - 1)); }
  // Counts the reports with a non-zero mission count; rfind with position 0 matches the prefix at
  // the start of the text and nowhere else. A count of 0 is left out because it reports no
  // completion.
  int MissionCountProperties() const {
    return static_cast<int>(std::count_if(analytics_->calls.begin(), analytics_->calls.end(), [](const std::string& c) {
      return c.rfind("property missionCount=", 0) == 0 && c != "property missionCount=0";
    }));
  }
};

TEST_F(MissionsTest, BuiltInTable) {
  struct Row {
    const char* name;
    const char* desc;
    const char* icon;
    int coins, target;
  };
  const std::vector<Row> table = {
      {"Student", "Learn 10 words", "1_student", 10, 10},
      {"Hot Starter", "Reach 50 points", "5_hot_starter", 10, 50},
      {"Word Builder", "Learn 30 words", "2_word_builder", 20, 30},
      {"Passionate Gamer", "Reach 500 points", "6_passionate_gamer", 50, 500},
      {"Contributor", "Share the game", "13_contributor", 10, 1},
      {"Word Master", "Learn 60 words", "3_word_master", 40, 60},
      {"Word Wizard", "Learn all words", "4_word_wizard", 80, 100},
      {"Superstar Gamer", "Reach 1000 points", "7_superstar_gamer", 100, 1000},
      {"Spelling Champion", "Reach 1000 points in spelling game", "10_spelling_champion", 100, 1000},
      {"Quiz Champion", "Reach 700 points in quiz game", "11_quiz_champion", 100, 700},
      {"Champion of Speed", "Reach 500 points in catch games", "12_champion_speed", 100, 500},
      {"Master Gamer", "Complete all 3 game missions", "8_master_gamer", 120, 3},
      {"Legendary Gamer", "Reach 5000 points", "9_legendary_gamer", 300, 5000},
  };
  // An ASSERT, because the loop below indexes both lists up to 13 and must not run on a shorter
  // one.
  ASSERT_EQ(GlobalsManager::missionList.size(), table.size());
  int coins = 0;
  for (int id = 1; id <= 13; ++id) {
    const Mission& m = M(id);
    const Row& row = table[static_cast<std::size_t>(id - 1)];
    EXPECT_EQ(m.missionID, id);
    EXPECT_EQ(m.missionName, row.name);
    EXPECT_EQ(m.missionDesc, row.desc);
    EXPECT_EQ(m.missionIcon, row.icon);
    EXPECT_EQ(m.coins, row.coins);
    EXPECT_EQ(m.targetValue, row.target);
    EXPECT_EQ(m.currentValue, 0);
    EXPECT_FALSE(m.isCompleted || m.isShown);
    coins += m.coins;
  }
  // The sum of the coins column: 10+10+20+50+10+40+80+100+100+100+100+120+300.
  EXPECT_EQ(coins, 1040);
}

TEST_F(MissionsTest, LearntCountCompletesStudentAndAdvancesTheOthers) {
  // These four missions count learnt words, with targets 10, 30, 60 and 100, so a report of 10
  // completes the first and is partial progress for the rest.
  for (int id : {1, 3, 6, 7}) GlobalsManager::ProcessMissionValue(id, 10);
  EXPECT_TRUE(M(1).isCompleted);
  EXPECT_EQ(M(1).currentValue, 10);
  for (int id : {3, 6, 7}) {
    EXPECT_EQ(M(id).currentValue, 10);
    EXPECT_FALSE(M(id).isCompleted);
  }
  // The 20 starting coins plus the 10 of mission 1, in memory and already in the store.
  EXPECT_EQ(GlobalsManager::totalCoins, 30);
  EXPECT_EQ(Store().GetInt("totalCoins"), 30);
  EXPECT_EQ(Store().GetString("missions"), GlobalsManager::JsonHelper::ToJson(GlobalsManager::missionList));
  EXPECT_NE(std::find(analytics_->calls.begin(), analytics_->calls.end(), "property missionCount=1"),
            analytics_->calls.end());
}

TEST_F(MissionsTest, PointsJumpCompletesSeveralMissionsAtOnce) {
  // The points missions have targets 50, 500, 1000 and 5000. The report of 40 completes none of
  // them; 520 then passes the first two in one round.
  for (int id : {2, 4, 8, 13}) GlobalsManager::ProcessMissionValue(id, 40);
  for (int id : {2, 4, 8, 13}) GlobalsManager::ProcessMissionValue(id, 520);
  EXPECT_TRUE(M(2).isCompleted && M(4).isCompleted);
  EXPECT_EQ(M(2).currentValue, 50) << "clamped to the target";
  EXPECT_EQ(M(4).currentValue, 500);
  EXPECT_EQ(M(8).currentValue, 520);
  EXPECT_FALSE(M(8).isCompleted);
  EXPECT_EQ(GlobalsManager::totalCoins, 20 + 60);
  // One report for each of the two completions; the rounds that complete nothing add none.
  EXPECT_EQ(MissionCountProperties(), 2);

  // Values are absolute totals, so 520 becomes 300 rather than 820 or staying at the higher
  // figure.
  GlobalsManager::ProcessMissionValue(8, 300);
  EXPECT_EQ(M(8).currentValue, 300) << "a lower value also replaces";
}

TEST_F(MissionsTest, GameGainCompletesItsMissionClampedAndAdvancesMasterGamer) {
  GlobalsManager::ProcessMissionIncrement(11, 490);
  EXPECT_EQ(M(11).currentValue, 490);
  // 490 + 25 is 515, which is cut to the target of 500. The reward of 100 makes the balance 120,
  // and mission 12 moves from 0 to 1 of 3 without a report of its own.
  GlobalsManager::ProcessMissionIncrement(11, 25);
  EXPECT_TRUE(M(11).isCompleted);
  EXPECT_EQ(M(11).currentValue, 500);
  EXPECT_EQ(GlobalsManager::totalCoins, 120);
  EXPECT_EQ(M(12).currentValue, 1);
  EXPECT_FALSE(M(12).isCompleted);
}

TEST_F(MissionsTest, CoinsAndCountersStopAtTheEndOfTheIntRange) {
  constexpr int kMax = std::numeric_limits<int>::max();
  struct Case {
    const char* label;
    int coins, current, report;
    bool increment;
    int missionID, expectedCoins, expectedValue;
  };
  // In the first case a reward of 10 on a balance 5 below the maximum must stop there instead of
  // wrapping to a negative number. In the second, 600 plus the maximum ends at the target of 700
  // and pays 100. In the third the value itself stops at the maximum.
  const std::vector<Case> cases = {
      {"reward at the top of the balance", kMax - 5, 0, 10, false, 1, kMax, 10},
      {"game gain beyond the range", 20, 600, kMax, true, 10, 120, 700},
      {"gain on a value at the top", 20, kMax - 1, 5, true, 13, 20, kMax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // StartUp can read back missions saved by the case before, so each case uses a mission that no
    // earlier case has completed.
    StartUp();
    GlobalsManager::totalCoins = c.coins;
    M(c.missionID).currentValue = c.current;
    // Mission 13 gets the largest int as its target, otherwise the clamp to 5000 would hide the
    // end of the range. Its reward is set to 0 so that completing it leaves the balance at 20.
    M(c.missionID).targetValue = c.missionID == 13 ? kMax : M(c.missionID).targetValue;
    M(c.missionID).coins = c.missionID == 13 ? 0 : M(c.missionID).coins;
    if (c.increment)
      GlobalsManager::ProcessMissionIncrement(c.missionID, c.report);
    else
      GlobalsManager::ProcessMissionValue(c.missionID, c.report);
    EXPECT_EQ(GlobalsManager::totalCoins, c.expectedCoins);
    EXPECT_EQ(engine::Prefs().GetInt("totalCoins"), c.expectedCoins);
    EXPECT_EQ(M(c.missionID).currentValue, c.expectedValue);
  }
}

TEST_F(MissionsTest, ThreeGameMissionsCompleteMasterGamerOnce) {
  GlobalsManager::ProcessMissionIncrement(9, 1000);
  GlobalsManager::ProcessMissionIncrement(10, 700);
  EXPECT_EQ(M(12).currentValue, 2);
  // The third game mission completes mission 12 within the same call: 20 coins, three rewards of
  // 100 and then 120 make 440.
  GlobalsManager::ProcessMissionIncrement(11, 600);
  EXPECT_TRUE(M(12).isCompleted);
  EXPECT_EQ(M(12).currentValue, 3);
  EXPECT_EQ(GlobalsManager::totalCoins, 20 + 300 + 120);
  EXPECT_EQ(GlobalsManager::GetMissionCompletedCount(), 4);
  // Checks the last call, since the final count has to be sent after mission 12 is marked
  // complete; a count taken earlier would say 3.
  EXPECT_EQ(analytics_->calls.back(), "property missionCount=4") << "counts mission 12";
  for (int id : {9, 10, 11, 12}) GlobalsManager::ProcessMissionIncrement(id, 50);
  EXPECT_EQ(GlobalsManager::totalCoins, 440) << "paid once";
}

TEST_F(MissionsTest, ReportsToCompletedOrUnknownMissionsChangeAndSaveNothing) {
  GlobalsManager::ProcessMissionValue(5, 1);
  const int coins = GlobalsManager::totalCoins;
  // Any save during the loop would overwrite this text, so finding it afterwards proves that
  // nothing was written.
  Store().SetString("missions", "sentinel");
  // Mission 5 is already complete, 0 and 14 lie just outside the ids 1 to 13, and -3 is negative.
  for (int id : {5, 0, 14, -3}) {
    GlobalsManager::ProcessMissionValue(id, 7);
    GlobalsManager::ProcessMissionIncrement(id, 7);
    // Acknowledging mission 5 would be a valid change, so the unknown id 99 takes its place here.
    GlobalsManager::ClickMissionComplete(id == 5 ? 99 : id);
    EXPECT_FALSE(GlobalsManager::IsShowMissionComplete(id == 5 ? 99 : id));
  }
  EXPECT_EQ(M(5).currentValue, 1);
  EXPECT_EQ(GlobalsManager::totalCoins, coins);
  EXPECT_EQ(Store().GetString("missions"), "sentinel");
}

TEST_F(MissionsTest, CompletedMissionShowsUntilAcknowledged) {
  EXPECT_FALSE(GlobalsManager::IsShowMissionComplete(5));
  GlobalsManager::ProcessMissionValue(5, 1);
  EXPECT_TRUE(GlobalsManager::IsShowMissionComplete(5));
  // Acknowledging sets isShown and stores it, which is why the mission stays hidden after the
  // restart below.
  GlobalsManager::ClickMissionComplete(5);
  EXPECT_FALSE(GlobalsManager::IsShowMissionComplete(5));

  StartUp();  // the next start screen reads the stored missions
  EXPECT_TRUE(M(5).isCompleted && M(5).isShown);
  EXPECT_FALSE(GlobalsManager::IsShowMissionComplete(5));
}

}  // namespace
