// Missions: the thirteen built-in achievements, progress reports from the screens,
// completion (which pays the mission's coins at once) and its acknowledgement.
#include <algorithm>

#include "core/BuiltIn.h"
#include "core/Counts.h"
#include "core/GlobalsManager.h"
#include "core/UsageAnalytics.h"
#include "core/Wallet.h"
#include "engine/Messages.h"

namespace {

// Mission 12 completes when the three game missions (9, 10, 11) have completed.
constexpr int kMasterGamerID = 12;
constexpr int kMasterGamerTarget = 3;

// The list is kept in ascending id from 1, so the mission is normally at index
// id - 1; a stored list in another order is searched.
std::shared_ptr<Mission> FindMission(int missionID) {
  const auto& list = GlobalsManager::missionList;
  if (missionID >= 1 && static_cast<std::size_t>(missionID) <= list.size()) {
    // The id found at the index is compared as well, because a list in another order can hold a
    // different mission there. Id 12 looks at index 11 first.
    const auto& atIndex = list[static_cast<std::size_t>(missionID - 1)];
    if (atIndex && atIndex->missionID == missionID) return atIndex;
  }
  for (const auto& mission : list)
    if (mission->missionID == missionID) return mission;
  return nullptr;
}

// The open mission with that id, or nullptr when there is none or it is completed.
std::shared_ptr<Mission> FindOpenMission(int missionID) {
  auto mission = FindMission(missionID);
  return mission && !mission->isCompleted ? mission : nullptr;
}

// Pays the coins every time it runs, so callers must first make sure the mission is still open.
// Any overshoot is trimmed: 53 points against a target of 50 are kept as 50.
void Complete(Mission& mission) {
  mission.currentValue = mission.targetValue;
  mission.isCompleted = true;
  Wallet::AddCoins(mission.coins);
}

// Adds one completion without looking at which mission it was. It is called from
// ProcessMissionIncrement, so a mission completed there counts here, and one completed through
// ProcessMissionValue does not.
void AdvanceMasterGamer() {
  auto master = FindMission(kMasterGamerID);
  if (!master) return;
  master->currentValue = SaturatingAdd(master->currentValue, 1);
  if (master->currentValue < kMasterGamerTarget) return;
  // The count is held at 3 on later calls too, and the isCompleted test below keeps the coins from
  // being paid a second time.
  master->currentValue = kMasterGamerTarget;
  if (!master->isCompleted) Complete(*master);
}

// Counts the list as it stands, so it has to run after Complete has set the flag.
void ReportMissionCount() {
  UsageAnalytics::SetProgressProperty("missionCount", std::to_string(GlobalsManager::GetMissionCompletedCount()));
}

}  // namespace

// Keep the ids ascending from 1 without gaps, since FindMission looks at index id - 1 first. The
// second number after the picture name is the target and has to agree with the description: "Reach
// 50 points" goes with 50.
MissionList BuiltInMissions() {
  using engine::N_;  // names and descriptions are translated when they are shown
  // This target is read when the list is built, unlike the fixed numbers of the others.
  const int wizard = GlobalsManager::achievementWordWizard;
  return {
      std::make_shared<Mission>(1, N_("Student"), N_("Learn 10 words"), "1_student", 10, 10, 0, false, false),
      std::make_shared<Mission>(2, N_("Hot Starter"), N_("Reach 50 points"), "5_hot_starter", 10, 50, 0, false, false),
      std::make_shared<Mission>(3, N_("Word Builder"), N_("Learn 30 words"), "2_word_builder", 20, 30, 0, false, false),
      std::make_shared<Mission>(4, N_("Passionate Gamer"), N_("Reach 500 points"), "6_passionate_gamer", 50, 500, 0, false,
                                false),
      std::make_shared<Mission>(5, N_("Contributor"), N_("Share the game"), "13_contributor", 10, 1, 0, false, false),
      std::make_shared<Mission>(6, N_("Word Master"), N_("Learn 60 words"), "3_word_master", 40, 60, 0, false, false),
      std::make_shared<Mission>(7, N_("Word Wizard"), N_("Learn all words"), "4_word_wizard", 80, wizard, 0, false, false),
      std::make_shared<Mission>(8, N_("Superstar Gamer"), N_("Reach 1000 points"), "7_superstar_gamer", 100, 1000, 0, false,
                                false),
      std::make_shared<Mission>(9, N_("Spelling Champion"), N_("Reach 1000 points in spelling game"), "10_spelling_champion",
                                100, 1000, 0, false, false),
      std::make_shared<Mission>(10, N_("Quiz Champion"), N_("Reach 700 points in quiz game"), "11_quiz_champion", 100, 700, 0,
                                false, false),
      std::make_shared<Mission>(11, N_("Champion of Speed"), N_("Reach 500 points in catch games"), "12_champion_speed", 100,
                                500, 0, false, false),
      std::make_shared<Mission>(kMasterGamerID, N_("Master Gamer"), N_("Complete all 3 game missions"), "8_master_gamer", 120,
                                kMasterGamerTarget, 0, false, false),
      std::make_shared<Mission>(13, N_("Legendary Gamer"), N_("Reach 5000 points"), "9_legendary_gamer", 300, 5000, 0, false,
                                false),
  };
}

// A stored text decides the path: when there is one, the result of loading it is returned,
// otherwise the built-in list is used and "ok" returned. The built-in list is not stored here; the
// first report that changes an open mission does that.
std::string GlobalsManager::InitMissions() {
  missionList.clear();
  if (!prefsMissions.Read().empty()) return LoadMissionValuesJSON();
  missionList = BuiltInMissions();
  return "ok";
}

// Takes the new total, not a difference: reporting 7 and then 9 leaves 9. An unknown or completed
// mission is left alone and nothing is stored.
void GlobalsManager::ProcessMissionValue(int missionID, int value) {
  auto mission = FindOpenMission(missionID);
  if (!mission) return;
  mission->currentValue = value;
  if (value >= mission->targetValue) {
    Complete(*mission);
    ReportMissionCount();
  }
  SaveMissionValuesJSON();
}

// Adds to the stored progress, so each gain must be reported once: 690 plus 15 gives 705 and
// completes a target of 700. The addition saturates instead of overflowing.
void GlobalsManager::ProcessMissionIncrement(int missionID, int increment) {
  auto mission = FindOpenMission(missionID);
  if (!mission) return;
  mission->currentValue = SaturatingAdd(mission->currentValue, increment);
  if (mission->currentValue >= mission->targetValue) {
    Complete(*mission);
    // Runs before the count is reported and the list stored, so a completion of mission 12 caused
    // by this one is included in both.
    AdvanceMasterGamer();
    ReportMissionCount();
  }
  SaveMissionValuesJSON();
}

// Stays true from completion until ClickMissionComplete is called for the same id; an unknown id
// gives false.
bool GlobalsManager::IsShowMissionComplete(int missionID) {
  auto mission = FindMission(missionID);
  return mission && mission->isCompleted && !mission->isShown;
}

// Records only that the completion was acknowledged, as the coins were already paid in Complete.
// It does not test isCompleted, so call it for a completed mission.
void GlobalsManager::ClickMissionComplete(int missionID) {
  auto mission = FindMission(missionID);
  if (!mission) return;
  mission->isShown = true;
  SaveMissionValuesJSON();
}

int GlobalsManager::GetMissionCompletedCount() {
  return static_cast<int>(
      std::count_if(missionList.begin(), missionList.end(), [](const auto& m) { return m->isCompleted; }));
}
