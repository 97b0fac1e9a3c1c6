// Screen tests of the shell around the start screen: settings, missions, prizes,
// sibling apps, the quit and rate dialogs, and the start screen's ways to them.
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "ScreenTest.h"
#include "core/Codes.h"
#include "core/SoundManager.h"
#include "engine/Random.h"
#include "shell/MoreManager.h"
#include "shell/PrizesManager.h"
#include "shell/RateManager.h"

namespace {

constexpr double kMessageSeconds = 2.5;
constexpr double kCheckSeconds = 5.1;

// Starts each test with a chosen category. Tests that loop over cases call ScreenTest::SetUp()
// again to begin each case afresh, which skips this class's SetUp; a case that needs the category
// must choose it again.
class ShellTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ChooseFirstCategory(1);
  }
  bool Shown(const std::string& name) { return Visible(name); }
  // A fallback of -1 tells a preference that was never written from one stored as 0.
  int Pref(const char* key, int fallback = 0) { return engine::Prefs().GetInt(key, fallback); }
  // The name must belong to an object of the active scene that carries a Button, as both lookups
  // are followed directly.
  bool Interactable(const std::string& name) {
    return engine::Find(name)->GetComponent<engine::Button>()->interactable;
  }
};

// Settings ---------------------------------------------------------------------

struct SwitchCase {
  const char* key;
  const char* button;  // without On / Off
  const char* offMessage;
  const char* onMessage;
};
// The switches that are on when nothing is stored. The accent switch starts off, so it is left out
// and has its own test.
const SwitchCase kSwitches[] = {
    {"wordSoundStatus", "btnWordSound", "Pronunciation sound is OFF now", "Pronunciation sound is ON now"},
    {"systemSoundStatus", "btnSystemSound", "System sound is OFF now", "System sound is ON now"},
    {"vibrationStatus", "btnVibration", "Vibration is OFF now", "Vibration is ON now"},
};

TEST_F(ShellTest, SettingsShowEverySwitchOnWithoutStoredPreferences) {
  Open("settings");
  // On and Off are two separate objects, so both are checked: one has to show and the other has to
  // be hidden.
  for (const SwitchCase& c : kSwitches) {
    EXPECT_TRUE(Shown(std::string(c.button) + "On")) << c.key;
    EXPECT_FALSE(Shown(std::string(c.button) + "Off")) << c.key;
  }
  EXPECT_FALSE(Shown("panelInfo"));
}

TEST_F(ShellTest, ASwitchStoredAsAnyOtherValueShowsOffAndOneFlipStoresOne) {
  for (const SwitchCase& c : kSwitches) {
    SCOPED_TRACE(c.key);
    ScreenTest::SetUp();
    // Only 1 counts as on. The click has to store 1 whatever the old number was, so a flip
    // computed from the stored 7 would fail here.
    engine::Prefs().SetInt(c.key, 7);
    Open("settings");
    EXPECT_TRUE(Shown(std::string(c.button) + "Off"));
    Run(std::string("click ") + c.button + "Off");
    EXPECT_EQ(Pref(c.key), 1);
    EXPECT_TRUE(Shown(std::string(c.button) + "On"));
    EXPECT_EQ(TextOf("txtMessage"), c.onMessage);
    EXPECT_TRUE(Shown("panelInfo"));
  }
}

TEST_F(ShellTest, TwoQuickFlipsLeaveTheSettingAndShowTheSecondMessageForTheFullTime) {
  for (const SwitchCase& c : kSwitches) {
    SCOPED_TRACE(c.key);
    ScreenTest::SetUp();
    Open("settings");
    Run(std::string("click ") + c.button + "On");
    EXPECT_EQ(TextOf("txtMessage"), c.offMessage);
    // The first message would end 2.5 s after its click. The second starts at 1 s and so lasts
    // until 3.5 s: it still shows at 3.4 s and is gone at 3.6 s. If the first timer kept running,
    // it would hide the panel at 2.5 s.
    Run("wait 1");
    Run(std::string("click ") + c.button + "Off");
    EXPECT_EQ(Pref(c.key, -1), 1);
    EXPECT_EQ(TextOf("txtMessage"), c.onMessage);
    Run("wait 2.4");
    EXPECT_TRUE(Shown("panelInfo")) << "the second message runs its own 2.5 s";
    Run("wait 0.2");
    EXPECT_FALSE(Shown("panelInfo"));
  }
}

TEST_F(ShellTest, AccentTolerantSpellingIsOffUntilSwitchedOnAndAnyOtherValueReadsOff) {
  Open("settings");
  EXPECT_TRUE(Shown("btnAccentOff"));
  EXPECT_FALSE(Shown("btnAccentOn"));
  Run("click btnAccentOff");
  EXPECT_EQ(Pref("accentTolerantStatus", -1), 1);
  EXPECT_TRUE(Shown("btnAccentOn"));
  EXPECT_EQ(TextOf("txtMessage"), "Accent-tolerant spelling is ON now");
  Run("click btnAccentOn");
  // With -1 as fallback, the 0 read here must really have been stored.
  EXPECT_EQ(Pref("accentTolerantStatus", -1), 0);
  EXPECT_EQ(TextOf("txtMessage"), "Accent-tolerant spelling is OFF now");

  engine::Prefs().SetInt("accentTolerantStatus", 7);
  Open("settings");
  EXPECT_TRUE(Shown("btnAccentOff"));
  for (const SwitchCase& c : kSwitches) EXPECT_TRUE(Shown(std::string(c.button) + "On")) << "the others keep their state";
}

TEST_F(ShellTest, PronunciationSwitchDecidesWhetherTheFlashCardsSpeak) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "on" : "off");
    ScreenTest::SetUp();
    ChooseFirstCategory(1);
    Open("settings");
    if (!on) Run("click btnWordSoundOn");
    // Drops what the settings screen played, so that only clips from the learn screen are counted.
    audio_->events.clear();
    Open("learn");
    Run("click btnNext");
    std::vector<std::string> words;
    for (const std::string& clip : audio_->PlayedClips())
      if (clip.rfind("words/sounds", 0) == 0) words.push_back(clip);
    // One word is spoken when the screen opens and one after btnNext. The filter above keeps only
    // clips whose path begins with words/sounds, so other effects do not add to the count.
    EXPECT_EQ(words.size(), on ? 2u : 0u);
    Run("click btnListen");
    EXPECT_FALSE(audio_->PlayedClips().empty()) << "the listen button plays in any case";
  }
}

TEST_F(ShellTest, SystemSoundsAndVibrationFollowTheirSwitchAtOnce) {
  Open("settings");
  Run("click btnSystemSoundOn");
  Run("click btnVibrationOn");
  EXPECT_EQ(GlobalsManager::vibrationStatus, 0);
  // Called directly, without a button or a new scene in between, to show that the changed switch
  // already holds.
  SoundManager::Vibrate();
  EXPECT_EQ(services_->haptics, 0);
  audio_->events.clear();
  engine::Find("sound")->GetComponent<SoundManager>()->PlaySystemSound(SystemSound::Correct);
  EXPECT_TRUE(audio_->PlayedClips().empty());
}

// Missions ---------------------------------------------------------------------

TEST_F(ShellTest, MissionCardsShowTheirProgressAndTheStripHasOneSpareCard) {
  // The first three missions cover the cases: no progress, target reached but not marked
  // completed, and completed. The check mark follows isCompleted and not the value, so mission 2
  // has a full bar and no mark. List index 0 belongs to prefabMission1.
  GlobalsManager::missionList[0]->currentValue = 0;
  Mission& full = *GlobalsManager::missionList[1];
  full.currentValue = full.targetValue;
  full.isCompleted = false;
  Mission& done = *GlobalsManager::missionList[2];
  done.currentValue = done.targetValue;
  done.isCompleted = true;
  Open("missions");
  EXPECT_EQ(TextOf("txtCompleted"), "Completed : 1 / 13");
  EXPECT_EQ(Width("prefabMission1/bar/progressBar"), 0);
  EXPECT_FLOAT_EQ(Width("prefabMission2/bar/progressBar"), Width("prefabMission2/bar/emptyBar"));
  EXPECT_FALSE(Shown("prefabMission2/iconCheck"));
  EXPECT_TRUE(Shown("prefabMission3/iconCheck"));
  EXPECT_NEAR(engine::Find("prefabMission3")->GetComponent<engine::Image>()->color.a, 100.f / 255.f, 1e-6);
  // Cards sit 1300 apart starting at 0, so the thirteenth is at 15600. The strip is 18200 wide,
  // one card more than the thirteen need.
  EXPECT_EQ(engine::Find("prefabMission13")->rect.anchoredPosition.x, 1300 * 12);
  EXPECT_EQ(Width("panelList"), 1300 * 13 + 1300);
  EXPECT_EQ(TextOf("prefabMission1/txtMissionName"), GlobalsManager::missionList[0]->missionName);
}

TEST_F(ShellTest, AllMissionsCompletedAreCountedDarkenedAndChecked) {
  // Only the flag is set and the progress values stay as they were, so the count must come from
  // isCompleted.
  for (auto& m : GlobalsManager::missionList) m->isCompleted = true;
  Open("missions");
  EXPECT_EQ(TextOf("txtCompleted"), "Completed : 13 / 13");
  for (int id = 1; id <= 13; ++id) EXPECT_TRUE(Shown("prefabMission" + std::to_string(id) + "/iconCheck")) << id;
}

// Prizes -----------------------------------------------------------------------

TEST_F(ShellTest, AllFourPrizesPayFiftyCoinsOnceAndHideTheHubButton) {
  // The balance lives both in the preferences and in GlobalsManager, so a test that sets it has to
  // set both alike.
  engine::Prefs().SetInt("totalCoins", 20);
  GlobalsManager::totalCoins = 20;
  Open("prizes");
  for (const char* network : {"Youtube", "Instagram", "Facebook", "Twitter"}) {
    EXPECT_TRUE(Interactable(std::string("btn") + network));
    EXPECT_FALSE(Shown(std::string("check") + network));
  }
  for (const char* network : {"Youtube", "Instagram", "Facebook", "Twitter"}) Run(std::string("click btn") + network);
  // The fifty coins are the sum of all four prizes, from 20 to 70, and not the pay for each.
  EXPECT_EQ(Pref("totalCoins"), 70);
  EXPECT_EQ(Pref("countPrizes", -1), 0);
  EXPECT_EQ(services_->openedUrls.size(), 4u);
  for (const std::string& url : services_->openedUrls) EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
  // The claimed button no longer reacts, so the manager is called directly to show that it refuses
  // a second payment itself.
  Manager<PrizesManager>().OpenYoutube();
  EXPECT_EQ(Pref("totalCoins"), 70) << "a prize is paid once";
  engine::Prefs().SetString("rateRemind", "no");
  Open("start");
  EXPECT_FALSE(Shown("btnPrizes"));
}

TEST_F(ShellTest, APrizeClaimedAtTheTopOfTheBalanceStopsThere) {
  constexpr int kMax = std::numeric_limits<int>::max();
  // The prize is larger than the 5 coins of room left, so a plain addition would overflow int. The
  // balance has to stop at the maximum, in memory and in the preferences.
  engine::Prefs().SetInt("totalCoins", kMax - 5);
  GlobalsManager::totalCoins = kMax - 5;
  Open("prizes");
  Run("click btnYoutube");
  EXPECT_EQ(GlobalsManager::totalCoins, kMax);
  EXPECT_EQ(Pref("totalCoins"), kMax);
}

// Each claim runs its own timer of a little over 5 s. Youtube is claimed at 0 s and Twitter at 1
// s: at 5.0 s neither mark shows, at 5.2 s only Youtube's, and at 6.2 s both. The button itself is
// disabled at once, and a new visit shows the mark without waiting.
TEST_F(ShellTest, EachClaimShowsItsCheckMarkFiveSecondsLaterAndAtOnceOnTheNextVisit) {
  Open("prizes");
  Run("click btnYoutube");
  Run("wait 1");
  Run("click btnTwitter");
  EXPECT_FALSE(Interactable("btnYoutube"));
  Run("wait 4.0");
  EXPECT_FALSE(Shown("checkYoutube"));
  Run("wait 0.2");
  EXPECT_TRUE(Shown("checkYoutube"));
  EXPECT_FALSE(Shown("checkTwitter"));
  Run("wait 1");
  EXPECT_TRUE(Shown("checkTwitter"));
  Open("prizes");
  EXPECT_TRUE(Shown("checkYoutube"));
  EXPECT_FALSE(Interactable("btnYoutube"));
  EXPECT_FALSE(Shown("checkFacebook"));
}

// With no browser to open a page, the player is told so; a prize pays only once its
// page was opened, and its button waits for a later try.
TEST_F(ShellTest, APageThatCannotBeOpenedIsSaidAndPaysNothing) {
  engine::Prefs().SetInt("totalCoins", 20);
  GlobalsManager::totalCoins = 20;
  services_->opens = false;
  Open("prizes");
  Run("click btnYoutube");
  EXPECT_EQ(TextOf("txtToast"), "The page could not be opened.");
  EXPECT_EQ(Pref("totalCoins"), 20);
  EXPECT_EQ(Pref("coinsYoutube"), 0);
  // The fallback comes back, so the failed attempt has not even written the count of prizes.
  EXPECT_EQ(Pref("countPrizes", -1), -1);
  EXPECT_TRUE(Interactable("btnYoutube"));
  services_->opens = true;
  Run("click btnYoutube");
  // The retry pays the full 20 coins of this prize, from 20 to 40.
  EXPECT_EQ(Pref("totalCoins"), 40);
  EXPECT_FALSE(Interactable("btnYoutube"));

  // The groups have to be built before group 11 can be read for the row's name.
  GlobalsManager::InitAppGroups();
  services_->opens = false;
  Open("more");
  Run("click prefabApp" + std::to_string(GlobalsManager::GetSelectedAppGroup(11)->appList[0]) + "/btnDownload");
  EXPECT_EQ(TextOf("txtToast"), "The page could not be opened.");
}

// Sibling apps and the quit dialog ---------------------------------------------

TEST_F(ShellTest, SiblingRowsSitAStripApartAndNotNowHidesOneRow) {
  GlobalsManager::InitAppGroups();
  const std::vector<int> siblings = GlobalsManager::GetSelectedAppGroup(11)->appList;
  // Stops the test before the fixed indexes below could reach past a shorter list.
  ASSERT_EQ(siblings.size(), 6u);
  Open("more");
  const std::string second = "prefabApp" + std::to_string(siblings[1]);
  // Rows are named by app ID but placed by their position in the list, so the second sits at 1300
  // whatever its ID is.
  EXPECT_EQ(engine::Find(second)->rect.anchoredPosition.x, 1300);
  EXPECT_EQ(Width("panelApps"), 1300 * 6);
  Run("click " + second + "/btnNotNow");
  EXPECT_FALSE(Shown(second));
  EXPECT_TRUE(Shown("prefabApp" + std::to_string(siblings[2])));
  EXPECT_EQ(Width("panelApps"), 1300 * 6) << "the strip keeps its width";
  Run("click prefabApp" + std::to_string(siblings[0]) + "/btnDownload");
  ASSERT_EQ(services_->openedUrls.size(), 1u);
  EXPECT_EQ(services_->openedUrls[0], "https://play.google.com/store/apps/details?id=" +
                                          GlobalsManager::appAndroidIds[static_cast<std::size_t>(siblings[0])] +
                                          "&referrer=utm_source%3Dappdownload");
}

TEST_F(ShellTest, AnAppOutsideTheCatalogueIsIgnoredWithOneLine) {
  Open("more");
  log_.clear();
  // The two numbers lie beyond either end of the catalogue. Each call must return without opening
  // a page and log one line, which makes two.
  Manager<MoreManager>().DownloadApp(81);
  Manager<MoreManager>().DownloadApp(-1);
  EXPECT_TRUE(services_->openedUrls.empty());
  EXPECT_EQ(log_.size(), 2u);
}

TEST_F(ShellTest, TheQuitDialogPicksItsSiblingAnewOnEachVisit) {
  std::set<std::string> shown;
  for (int seed = 1; seed <= 20; ++seed) {
    // Fixed seeds make the twenty picks repeatable, so the check for more than one sibling cannot
    // pass or fail by chance.
    engine::Random::SetSeed(seed);
    Open("quit");
    shown.insert(TextOf("txtAdBanner"));
    EXPECT_EQ(engine::Find("btnTry")->GetComponent<engine::Button>()->ActionLabels().size(), 1u);
  }
  EXPECT_GT(shown.size(), 1u);
}

TEST_F(ShellTest, QuitDialogAnswers) {
  Open("quit");
  Run("click btnNotNow");
  // Declining the sibling app hides only that offer; the dialog still waits for an answer about
  // quitting.
  EXPECT_FALSE(Shown("panelOther"));
  EXPECT_TRUE(Shown("btnYes")) << "the question stays";
  Run("back");
  EXPECT_EQ(Scene(), "start");
  EXPECT_FALSE(services_->quitRequested);
  Open("quit");
  Run("click btnYes");
  EXPECT_TRUE(services_->quitRequested);
}

TEST_F(ShellTest, TheStartScreensBackKeyClosesTheMenuBeforeItAsksToQuit) {
  // Keeps the rate dialog from taking the start screen's place, which would upset the scene checks
  // below.
  engine::Prefs().SetString("rateRemind", "no");
  Open("start");
  Run("click btnOpenMenu");
  Run("back");
  EXPECT_FALSE(Shown("panelMenu"));
  EXPECT_EQ(Scene(), "start");
  Run("back");
  EXPECT_EQ(Scene(), "quit");
}

// Rate dialog -----------------------------------------------------------------

TEST_F(ShellTest, AtAThousandPointsMaybeShowsTheDialogThreeTimesThenTheStartScreenProceeds) {
  engine::Prefs().SetInt("points", 1000);
  Open("start");
  for (int time = 1; time <= 3; ++time) {
    SCOPED_TRACE(time);
    ASSERT_EQ(Scene(), "rate");
    EXPECT_EQ(TextOf("appTitle"), "Motmot French");
    // The counter goes up as the dialog is shown, reading 2, 3 and 4. At 1000 points each "maybe"
    // leads to the start screen, which opens the dialog again at once; after the third showing it
    // stays, although the answer was still "maybe".
    EXPECT_EQ(Pref("rateCounter"), time + 1);
    Run("click btnRateMaybe");
  }
  EXPECT_EQ(Scene(), "start");
  EXPECT_EQ(TextOf("txtPoints"), "1000 pts");
}

TEST_F(ShellTest, RateAnswersStopOrPostponeTheReminder) {
  struct Case {
    const char* button;
    const char* stored;
    std::size_t opened;
  };
  for (Case c : {Case{"btnRateYes", "no", 1}, Case{"btnRateNo", "no", 0}, Case{"btnRateMaybe", "maybe", 0}}) {
    SCOPED_TRACE(c.button);
    ScreenTest::SetUp();
    // 300 points are enough for the first showing but not for a second, so even "maybe" ends on
    // the start screen. At 700 the second showing is due, and it must come after "maybe" and stay
    // away after "no".
    engine::Prefs().SetInt("points", 300);
    Open("start");
    ASSERT_EQ(Scene(), "rate");
    Run(std::string("click ") + c.button);
    EXPECT_EQ(engine::Prefs().GetString("rateRemind"), c.stored);
    EXPECT_EQ(services_->openedUrls.size(), c.opened);
    EXPECT_EQ(Scene(), "start");
    engine::Prefs().SetInt("points", 700);
    Open("start");
    // Compares two truth values, so one line covers both the answers that stop the reminder and
    // the one that postpones it.
    EXPECT_EQ(Scene() == "rate", std::string(c.stored) == "maybe");
  }
  Open("rate");
  // No button of the dialog sends this answer, so the handler is called directly. The two frames
  // give a scene change time to happen if one had been requested.
  Manager<RateManager>().RateHandler("perhaps");
  Run("frames 2");
  EXPECT_EQ(Scene(), "rate") << "an unknown answer keeps the dialog open";
}

}  // namespace
