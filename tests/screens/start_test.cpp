// Screen tests of the start screen: the set-up on a fresh and on a played store,
// the progress rows, the mission pop-ups, the rate reminder, the menu and the
// handlers bound to its buttons.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "ScreenTest.h"
#include "engine/PrefStore.h"
#include "engine/Log.h"
#include "engine/Registry.h"
#include "shell/StartManager.h"

namespace {


// Tests here write stored values first, then call Open, because the screen reads the store while
// it sets up. The word and mission lists are filled by an opening of the screen, so a test that
// needs progress opens once, changes the lists in memory, saves them and opens again. Results are
// read back as label texts, bar widths, visibility and requested scenes.
class StartTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
  }
  // A fresh install again, for the next case of a table.
  void Fresh() { ScreenTest::SetUp(); }


  // The qualified call is needed: the method declared here hides the base class's template of the
  // same name, so an unqualified Manager<StartManager>() would not compile inside this class.
  StartManager& Manager() { return ScreenTest::Manager<StartManager>(); }
  // Returns null when no object has the name. Tests rely on that to show that a pop-up does not
  // exist or has been removed, so check the result before following the pointer.
  engine::GameObject* Object(const std::string& name) { return engine::Find(name); }

  // Opens "start" once so that the catalogue and missions are built; a test then
  // changes them and saves, as the screens do.
  void OpenPlayed() {
    // Declines the rate dialog beforehand. With enough points and the reminder still on "maybe",
    // the opening would request the dialog and leave both lists empty, and a caller's wordList[i]
    // would then index an empty vector.
    engine::Prefs().SetString("rateRemind", "no");
    Open("start");
  }

};

TEST_F(StartTest, FreshInstallShowsTheStartingState) {
  Open("start");
  EXPECT_EQ(TextOf("txtCoinsCount"), "20\ngame coins");
  EXPECT_EQ(TextOf("txtPoints"), "0 pts");
  for (const char* label :
       {"txtLearnWordsCount", "txtFallWordsCount", "txtQuizWordsCount", "txtTypeWordsCount", "txtListenWordsCount"})
    EXPECT_EQ(TextOf(label), "0 / 100") << label;
  // A bar's width is its share of the matching empty bar, so nothing done must give exactly zero,
  // for the mission bar as well.
  for (const char* bar : {"learnProgressBar", "fallProgressBar", "quizProgressBar", "typeProgressBar",
                          "listenProgressBar", "missionProgressBar"})
    EXPECT_EQ(Width(bar), 0) << bar;
  // The next checkpoint is the number done plus a step. Fall, quiz and listen step by five and
  // spelling by one, so with nothing done they read 5 and 1.
  EXPECT_EQ(TextOf("txtFallCheckpoint"), "Next checkpoint : 5");
  EXPECT_EQ(TextOf("txtQuizCheckpoint"), "Next checkpoint : 5");
  EXPECT_EQ(TextOf("txtTypeCheckpoint"), "Next checkpoint : 1");
  EXPECT_EQ(TextOf("txtListenCheckpoint"), "Next checkpoint : 5");
  EXPECT_EQ(TextOf("txtMissionCounter"), "0 / 13");
  EXPECT_EQ(TextOf("countPrizes"), "4");
  EXPECT_TRUE(Visible("btnPrizes"));
  EXPECT_FALSE(Visible("btnMyWords"));
  EXPECT_FALSE(Visible("btnMoreApps"));
  // Comparing the whole list also proves that just one request was made. A player who has coins is
  // unsubscribed from the free coins topic; an empty balance turns this into a subscription, as
  // PlayerWithoutCoinsListensForFreeCoins shows.
  EXPECT_EQ(push_->requests, std::vector<std::string>{"unsubscribe freecoins"});
  EXPECT_TRUE(Requested("start"));
  EXPECT_EQ(GlobalsManager::wordList.size(), 100u);
  EXPECT_EQ(GlobalsManager::missionList.size(), 13u);
  EXPECT_EQ(GlobalsManager::appLanguage, "fr");
}

TEST_F(StartTest, ABannerSaysWhenProgressCannotBeSavedOrWasRecovered) {
  // The process id in the folder name keeps test processes that run at the same time from deleting
  // each other's files.
  const std::filesystem::path folder =
      std::filesystem::path(testing::TempDir()) / ("motmot-banner-" + std::to_string(getpid()));
  // Clears what an earlier run with the same process id may have left, so that both files below
  // start out with known content.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  // An ordinary file in the place of a folder: a path that goes through it cannot be created,
  // whatever rights the user running the test has. Removing write permission instead would not
  // stop root.
  std::ofstream(folder / "notAFolder") << "x";
  std::ofstream(folder / "prefs.sqlite") << "not a database";
  struct Case {
    const char* label;
    std::string path, firstBanner, secondBanner;
  };
  // The two failures differ on the second opening. A store that cannot be written warns again,
  // since progress is still being lost, while a damaged file is reported once and the next opening
  // shows no banner.
  const Case cases[] = {
      {"saving works", "", "", ""},
      {"no folder can be made", (folder / "notAFolder" / "prefs.sqlite").string(),
       "Progress cannot be saved: the data folder cannot be written.",
       "Progress cannot be saved: the data folder cannot be written."},
      {"a damaged file was set aside", (folder / "prefs.sqlite").string(), "Your progress file was damaged.", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Fresh();
    // Only a case that names a path replaces the store; otherwise the one in place after Fresh
    // stays. The replacement must come before the reminder is written, or that value would go into
    // the store being dropped.
    if (!c.path.empty()) engine::SetPrefs(std::make_unique<engine::PrefStore>(c.path));
    engine::Prefs().SetString("rateRemind", "no");
    // Both openings use the same store object, so the second one shows whether the problem is
    // remembered or was used up by the first.
    for (const std::string& banner : {c.firstBanner, c.secondBanner}) {
      Open("start");
      EXPECT_EQ(Visible("panelStoreProblem"), !banner.empty());
      // Compares only as many characters as the expected banner has, so the label may carry
      // further text after it.
      EXPECT_EQ(TextOf("txtStoreProblem").substr(0, banner.size()), banner);
    }
  }
  // The store opened on this folder is replaced before the folder is deleted, so that none is left
  // in use on a path that is gone.
  engine::SetPrefs(nullptr);
  std::filesystem::remove_all(folder);
}

TEST_F(StartTest, FreshInstallStoresTheMarkerCoinsAndReminderButNoLists) {
  Open("start");
  engine::PrefStore& prefs = engine::Prefs();
  EXPECT_EQ(prefs.GetString("appVersion"), "iap3");
  EXPECT_EQ(prefs.GetInt("totalCoins"), 20);
  EXPECT_EQ(prefs.GetString("rateRemind"), "maybe");
  // Asks for the key itself, because reading a missing key as text would not tell it from one
  // stored empty. Opening the screen alone must not write the lists, even though they are built in
  // memory.
  for (const char* list : {"words", "missions", "categories", "premiumWords", "listenWords"})
    EXPECT_FALSE(prefs.HasStringKey(list)) << list;
  EXPECT_FALSE(prefs.HasIntKey("rateCounter"));
}

TEST_F(StartTest, ProgressRowsFollowTheWordsDone) {
  OpenPlayed();
  // Each mode gets a different count from the same list: 100 for fall, 7 for quiz, 3 for spelling
  // and 25 for learning. A row that read another mode's status would show the wrong number.
  for (auto& word : GlobalsManager::wordList) word->fallStatus = 1;
  for (int i = 0; i < 7; ++i) GlobalsManager::wordList[i]->quizStatus = 1;
  for (int i = 0; i < 3; ++i) GlobalsManager::wordList[i]->typeStatus = 1;
  for (int i = 0; i < 25; ++i) GlobalsManager::wordList[i]->learnStatus = 1;
  // Without this save the next opening would not find the changed statuses in the store it reads.
  GlobalsManager::SaveWordValuesJSON();
  // Seven ids, the last of them 99: the row must show the number of entries, not the highest id.
  // No listening status is set on the words themselves.
  engine::Prefs().SetString("listenWords", "[2,4,6,8,10,12,99]");
  Open("start");

  EXPECT_EQ(TextOf("txtFallWordsCount"), "100 / 100");
  EXPECT_FLOAT_EQ(Width("fallProgressBar"), Width("fallEmptyBar"));
  // With 100 of 100 done there is no further checkpoint to announce, so the label is hidden
  // instead of promising word 105.
  EXPECT_FALSE(Visible("txtFallCheckpoint"));

  EXPECT_EQ(TextOf("txtQuizWordsCount"), "7 / 100");
  EXPECT_FLOAT_EQ(Width("quizProgressBar"), Width("quizEmptyBar") * 7 / 100);
  // 7 done plus 5 gives 12. The steps count from the present number, so this is not the next
  // multiple of five, which would be 10.
  EXPECT_EQ(TextOf("txtQuizCheckpoint"), "Next checkpoint : 12");
  EXPECT_TRUE(Visible("txtQuizCheckpoint"));

  EXPECT_EQ(TextOf("txtTypeWordsCount"), "3 / 100");
  EXPECT_EQ(TextOf("txtTypeCheckpoint"), "Next checkpoint : 4");

  EXPECT_EQ(TextOf("txtListenWordsCount"), "7 / 100") << "counted from its own key, not from the word list";
  EXPECT_FLOAT_EQ(Width("listenProgressBar"), Width("listenEmptyBar") * 7 / 100);
  EXPECT_EQ(TextOf("txtListenCheckpoint"), "Next checkpoint : 12");

  EXPECT_EQ(TextOf("txtLearnWordsCount"), "25 / 100");
  // 25 of 100 words is a quarter of the empty bar's width.
  EXPECT_FLOAT_EQ(Width("learnProgressBar"), Width("learnEmptyBar") / 4);
  // Progress changes the width alone; the height must stay that of the empty bar behind it.
  EXPECT_FLOAT_EQ(Object("learnProgressBar")->rect.sizeDelta.y, Object("learnEmptyBar")->rect.sizeDelta.y);
}

TEST_F(StartTest, EmptyStoredWordListShowsEmptyBars) {
  // A stored list without items is taken as it is and not replaced by the built-in hundred words.
  // The total is then zero, and a plain division of done by total would give a width that is not a
  // number, which the comparison with 0 below would reject.
  engine::Prefs().SetString("words", "{\"Items\":[]}");
  Open("start");
  EXPECT_EQ(TextOf("txtLearnWordsCount"), "0 / 0");
  for (const char* bar : {"learnProgressBar", "fallProgressBar", "quizProgressBar", "typeProgressBar"})
    EXPECT_EQ(Width(bar), 0) << bar;
  EXPECT_FALSE(Visible("txtFallCheckpoint"));
}

TEST_F(StartTest, MyWordsButtonAppearsFromFiveLearntWords) {
  // The second round runs on the store of the first, where four words are already learnt. The loop
  // sets those again and adds the fifth, which is the one that brings the button.
  for (int learnt : {4, 5}) {
    SCOPED_TRACE(learnt);
    OpenPlayed();
    for (int i = 0; i < learnt; ++i) GlobalsManager::wordList[i]->learnStatus = 1;
    GlobalsManager::SaveWordValuesJSON();
    Open("start");
    EXPECT_EQ(Visible("btnMyWords"), learnt == 5);
  }
}

TEST_F(StartTest, MoreAppsButtonAppearsFromFourHundredPoints) {
  for (int points : {399, 400}) {
    SCOPED_TRACE(points);
    // Both values lie above the 300 points at which the rate dialog is first offered. OpenPlayed
    // declines it before opening, so the points label and the menu are there to be checked.
    engine::Prefs().SetInt("points", points);
    OpenPlayed();
    EXPECT_EQ(TextOf("txtPoints"), std::to_string(points) + " pts");
    // The menu is opened in both rounds, so the points are the only difference between a hidden
    // and a visible button.
    Run("click btnOpenMenu");
    EXPECT_EQ(Visible("btnMoreApps"), points == 400);
  }
}

TEST_F(StartTest, PrizesButtonHidesWhenNoPrizeIsLeft) {
  engine::Prefs().SetInt("countPrizes", 0);
  Open("start");
  // The label is still written with the zero although its button is hidden, so TextOf has a
  // current value to read.
  EXPECT_EQ(TextOf("countPrizes"), "0");
  EXPECT_FALSE(Visible("btnPrizes"));
}

TEST_F(StartTest, PlayerWithoutCoinsListensForFreeCoins) {
  // The marker makes the store count as one already set up. A store without it is a fresh install,
  // which starts with 20 coins, and the empty balance under test would not last.
  engine::Prefs().SetString("appVersion", "iap3");
  engine::Prefs().SetInt("totalCoins", 0);
  Open("start");
  EXPECT_EQ(TextOf("txtCoinsCount"), "0\ngame coins");
  EXPECT_EQ(push_->requests, std::vector<std::string>{"subscribe freecoins"});
}

TEST_F(StartTest, ANegativeStoredBalanceOrScoreReadsAndIsStoredAsZero) {
  engine::Prefs().SetString("appVersion", "iap3");
  engine::Prefs().SetInt("totalCoins", -5);
  engine::Prefs().SetInt("points", -40);
  Open("start");
  EXPECT_EQ(TextOf("txtCoinsCount"), "0\ngame coins");
  EXPECT_EQ(TextOf("txtPoints"), "0 pts");
  // The fallback of -1 stands for a missing key, so this passes only when a zero was really
  // written back. With a fallback of 0 a lost key would look the same.
  EXPECT_EQ(engine::Prefs().GetInt("totalCoins", -1), 0);
  EXPECT_EQ(engine::Prefs().GetInt("points", -1), 0);
}

TEST_F(StartTest, StoredSwitchesAreRead) {
  engine::Prefs().SetInt("wordSoundStatus", 0);
  engine::Prefs().SetInt("vibrationStatus", 0);
  Open("start");
  EXPECT_EQ(GlobalsManager::wordSoundStatus, 0);
  // This switch was not stored, so it must come up as on; the two stored zeros must not spread to
  // it.
  EXPECT_EQ(GlobalsManager::systemSoundStatus, 1);
  EXPECT_EQ(GlobalsManager::vibrationStatus, 0);
}

// One row of the reminder table: the first three fields are stored before the screen opens, the
// last is the counter expected afterwards.
struct RateCase {
  int points;
  int counter;
  std::string remind;
  int storedCounter;  // 0: the dialog is not offered
};

// The counter picks the threshold: 1 waits for 300 points, 2 for 600, 3 for 1000, and 4 has none
// left, so even 5000 points offer nothing. An offer raises the counter by one only: 1000 points
// with counter 1 store 2, not 4. A reminder set to "no" suppresses the offer at 300.
TEST_F(StartTest, RateReminderOffersTheDialogAtEachThresholdOnce) {
  const std::vector<RateCase> cases{
      {299, 1, "maybe", 0}, {300, 1, "maybe", 2}, {599, 2, "maybe", 0}, {600, 2, "maybe", 3},
      {999, 3, "maybe", 0}, {1000, 3, "maybe", 4}, {5000, 4, "maybe", 0}, {1000, 1, "maybe", 2},
      {300, 1, "no", 0},
  };
  for (const RateCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.points) + " points, counter " + std::to_string(c.counter) + ", " + c.remind);
    // Starts from a new store and empty lists. Lists kept from the round before would defeat the
    // checks on emptiness at the end of the loop.
    Fresh();
    engine::Prefs().SetString("appVersion", "iap3");
    engine::Prefs().SetInt("points", c.points);
    engine::Prefs().SetInt("rateCounter", c.counter);
    engine::Prefs().SetString("rateRemind", c.remind);
    Open("start");
    bool offered = c.storedCounter != 0;
    EXPECT_EQ(Requested("rate"), offered);
    EXPECT_EQ(engine::Prefs().GetInt("rateCounter"), offered ? c.storedCounter : c.counter);
    // Whether the lists are empty shows how far the set-up got: an offered dialog cuts it short
    // before they are built, and without an offer both are filled.
    EXPECT_EQ(GlobalsManager::wordList.empty(), offered);
    EXPECT_EQ(GlobalsManager::missionList.empty(), offered);
  }
}

TEST_F(StartTest, RateReminderPostponesTheSetUpToTheNextLoad) {
  // No counter is stored here, so it must count as 1: the 300 points are enough and the stored
  // value becomes 2.
  engine::Prefs().SetInt("points", 300);
  Open("start");
  ASSERT_TRUE(Requested("rate"));
  EXPECT_EQ(engine::Prefs().GetInt("rateCounter"), 2);
  EXPECT_EQ(engine::Prefs().GetString("appVersion"), "iap3");
  EXPECT_TRUE(GlobalsManager::wordList.empty());
  EXPECT_TRUE(GlobalsManager::missionList.empty());

  // The counter is now 2 and waits for 600 points, so 300 no longer offer the dialog and the
  // postponed set-up runs through.
  Open("start");
  EXPECT_FALSE(Requested("rate"));
  EXPECT_EQ(Scene(), "start");
  EXPECT_EQ(GlobalsManager::wordList.size(), 100u);
  EXPECT_EQ(TextOf("txtPoints"), "300 pts");
  EXPECT_EQ(TextOf("txtMissionCounter"), "0 / 13");
}

TEST_F(StartTest, CompletedMissionsSlideInWithTheLowerIdOnTop) {
  OpenPlayed();
  // Mission 5 is completed before mission 1, so the stacking checked below cannot come from the
  // order of completion. No save follows: the next opening must find both results without one.
  GlobalsManager::ProcessMissionValue(5, 1);
  GlobalsManager::ProcessMissionValue(1, 10);
  Open("start");

  engine::GameObject* first = Object("prefabMissionComplete1");
  engine::GameObject* fifth = Object("prefabMissionComplete5");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(fifth, nullptr);
  EXPECT_EQ(Object("prefabMissionComplete3"), nullptr);
  EXPECT_EQ(first->parent(), Object("panelContent"));
  // Of two siblings that overlap, the one with the higher index lies on top and receives the
  // press, as the hit test at the end confirms.
  EXPECT_GT(first->SiblingIndex(), fifth->SiblingIndex());
  EXPECT_EQ(first->tag, "objectMissions");
  EXPECT_EQ(first->FindDescendant("txtMissionDesc")->GetComponent<engine::Text>()->text, "Learn 10 words");
  EXPECT_EQ(first->FindDescendant("txtStatus")->GetComponent<engine::Text>()->text, "10 / 10");
  EXPECT_EQ(first->FindDescendant("txtCoins")->GetComponent<engine::Text>()->text, "10");
  EXPECT_EQ(first->FindDescendant("logoMission")->GetComponent<engine::Image>()->sprite.path, "missions/1_student");
  EXPECT_EQ(fifth->FindDescendant("txtMissionDesc")->GetComponent<engine::Text>()->text, "Share the game");
  EXPECT_EQ(first->GetComponent<engine::Button>()->ActionLabels(),
            std::vector<std::string>{"StartManager.ClickMissionComplete(1)"});
  // 20 starting coins plus 10 for each of the two missions make 40.
  EXPECT_EQ(TextOf("txtCoinsCount"), "40\ngame coins") << "the coins are paid before the pop-up shows";
  engine::GameObject* added = first->FindDescendant("txtCoinsAdded");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->GetComponent<engine::Text>()->text, "coins added");
  EXPECT_EQ(TextOf("txtMissionCounter"), "2 / 13");
  EXPECT_FLOAT_EQ(Width("missionProgressBar"), Width("missionEmptyBar") * 2 / 13);

  // The pop-up starts at x 2000 and slides to 860. The wait of 0.6 s is long enough for the slide
  // to end, so the positions can be compared exactly.
  EXPECT_FLOAT_EQ(first->rect.anchoredPosition.x, 2000);
  Run("wait 0.6");
  EXPECT_FLOAT_EQ(first->rect.anchoredPosition.x, 860);
  EXPECT_FLOAT_EQ(fifth->rect.anchoredPosition.x, 860);
  EXPECT_FLOAT_EQ(first->rect.anchoredPosition.y, -600);
  // Both pop-ups now rest at the same x, so a press at this point could reach either; mission 1
  // must win.
  engine::Vec2 centre = first->WorldPivot();
  EXPECT_EQ(engine::Engine::Get().HitTestButton(centre), first);
}

TEST_F(StartTest, DismissingAMissionSlidesItOutAndSavesIt) {
  OpenPlayed();
  GlobalsManager::ProcessMissionValue(5, 1);
  GlobalsManager::ProcessMissionValue(1, 10);
  Open("start");
  Run("wait 0.6");
  engine::GameObject* first = Object("prefabMissionComplete1");
  engine::GameObject* fifth = Object("prefabMissionComplete5");
  // Taken before the click, because the pop-up moves away afterwards while the test still needs
  // the place where it lay.
  engine::Vec2 centre = first->WorldPivot();

  const int coins = GlobalsManager::totalCoins;
  Run("click prefabMissionComplete1");
  EXPECT_EQ(GlobalsManager::totalCoins, coins) << "a tap dismisses the pop-up and pays nothing more";
  EXPECT_TRUE(GlobalsManager::missionList[0]->isShown);
  EXPECT_NE(engine::Prefs().GetString("missions").find("\"missionID\":1,\"missionName\":\"Student\""),
            std::string::npos);
  // The button is locked as soon as it is tapped, so a second tap during the slide cannot run the
  // handler again.
  EXPECT_FALSE(first->GetComponent<engine::Button>()->interactable);
  Run("wait 0.6");
  EXPECT_FLOAT_EQ(first->rect.anchoredPosition.x, 2000);
  // The dismissed pop-up still exists here but has left the spot, so the press now falls through
  // to mission 5. The object is removed later, within the next wait.
  EXPECT_EQ(engine::Engine::Get().HitTestButton(centre), fifth);
  Run("wait 2");
  EXPECT_EQ(Object("prefabMissionComplete1"), nullptr);

  Run("click prefabMissionComplete5");
  Run("wait 3");
  EXPECT_EQ(Object("prefabMissionComplete5"), nullptr);

  // Dismissed missions must not return on a new opening, yet they still count as completed: no
  // pop-up carries the tag and the counter stays at 2.
  Open("start");
  EXPECT_TRUE(engine::Engine::Get().ActiveScene()->FindGameObjectsWithTag("objectMissions").empty());
  EXPECT_EQ(TextOf("txtMissionCounter"), "2 / 13");
}

// The coins of a dismissed mission fly from its pop-up to the coin counter, which
// shows the paid balance all along; a press lands them at once.
TEST_F(StartTest, DismissingAMissionSendsItsCoinsToTheCounter) {
  OpenPlayed();
  GlobalsManager::ProcessMissionValue(1, 10);
  Open("start");
  Run("wait 0.6");
  const std::string balance = TextOf("txtCoinsCount");
  const float popupCoinY = Object("prefabMissionComplete1")->FindDescendant("imgPopupCoin")->WorldPivot().y;
  const float counterY = Object("imgCoinsIcon")->WorldPivot().y;
  // Searches the scene again at each call, because coins that land are destroyed and a kept list
  // would hold dangling pointers.
  auto flying = [] { return engine::Engine::Get().ActiveScene()->FindAll("imgFlyingCoin"); };

  Run("click prefabMissionComplete1");
  Run("wait 0.1");
  // Stops the test when no coin is in flight; the loop below would otherwise pass without checking
  // anything.
  ASSERT_FALSE(flying().empty());
  for (engine::GameObject* coin : flying()) {
    // After 0.1 s a coin must have left the pop-up and not have passed the counter, which pins it
    // between the two heights measured before the click.
    EXPECT_GT(coin->WorldPivot().y, popupCoinY);
    EXPECT_LE(coin->WorldPivot().y, counterY);
  }
  EXPECT_EQ(TextOf("txtCoinsCount"), balance);
  // 0.4 s after the tap the flight and the counter's punch must both be over, which is why the
  // scale is compared with exactly 1.
  Run("wait 0.3");
  EXPECT_TRUE(flying().empty());
  EXPECT_EQ(Object("groupCoins")->rect.localScale, (engine::Vec3{1, 1, 1})) << "the landing punch is over";

  GlobalsManager::ProcessMissionValue(3, 30);
  Open("start");
  Run("wait 0.6");
  Run("click prefabMissionComplete3");
  ASSERT_FALSE(flying().empty());
  // Sent straight to the engine with no wait in between, so that the press, and not the end of the
  // flight, is what removes the coins.
  engine::Engine::Get().PointerDown({10, 10});
  EXPECT_TRUE(flying().empty()) << "a press lands them at once";
}

TEST_F(StartTest, MenuOpensAndCloses) {
  Open("start");
  EXPECT_FALSE(Visible("panelMenu"));
  EXPECT_FALSE(Visible("btnCloseMenu"));
  Run("click btnOpenMenu");
  EXPECT_TRUE(Visible("panelMenu"));
  EXPECT_TRUE(Visible("btnCloseMenu"));
  // The open and close buttons take turns: one is hidden while the other shows, so the menu can be
  // neither opened twice nor closed twice.
  EXPECT_FALSE(Visible("btnOpenMenu"));
  Run("click btnCloseMenu");
  EXPECT_FALSE(Visible("panelMenu"));
  EXPECT_TRUE(Visible("btnOpenMenu"));
}

struct ModeCase {
  std::string button;
  std::string scene;
  int section;
};

TEST_F(StartTest, ModeButtonsOpenTheModeOnTheBuiltInCategory) {
  for (const ModeCase& c : std::vector<ModeCase>{
           {"btnLearn", "learn", 1}, {"btnQuiz", "gameQuiz", 2}, {"btnFall", "gameFall", 3}, {"btnType", "gameType", 4},
           {"btnListen", "gameListen", 5}}) {
    SCOPED_TRACE(c.button);
    Fresh();
    Open("start");
    // Set to a value the click must replace; otherwise a 1 left from the opening could pass for
    // the button's work.
    GlobalsManager::selectedCategoryID = 0;
    Run("click " + c.button);
    EXPECT_TRUE(Requested(c.scene));
    EXPECT_EQ(GlobalsManager::selectedCategoryID, 1);
    EXPECT_EQ(GlobalsManager::selectedSection, c.section);
  }
}

TEST_F(StartTest, UnknownSectionSelectsButLoadsNothing) {
  Open("start");
  // Called directly, since the mode buttons go no further than section 5. The selection is stored
  // before the section is matched to a scene, so category 1 and section 6 remain although nothing
  // loads.
  Manager().OpenCategory2(6);
  // Gives a scene request time to show up, so that its absence means something.
  Run("frames 2");
  EXPECT_EQ(GlobalsManager::selectedCategoryID, 1);
  EXPECT_EQ(GlobalsManager::selectedSection, 6);
  EXPECT_FALSE(AnySceneRequested());
}

struct LinkCase {
  std::string button;
  std::string scene;
};

TEST_F(StartTest, MenuAndHubButtonsOpenTheirScreens) {
  const std::vector<LinkCase> cases{
      {"btnMenuSettings", "settings"}, {"btnMenuMissions", "missions"},   {"btnMissions", "missions"},
      {"btnPrizes", "prizes"},         {"btnMoreApps", "more"},           {"btnMyWords", "myWords"},
      {"btnMenuPictures", "startPremium"}, {"btnLearnRestart", "learnCategory"}, {"btnFallRestart", "gameCategory"},
      {"btnQuizRestart", "gameCategory"},  {"btnTypeRestart", "gameCategory"}, {"btnListenRestart", "gameCategory"},
      {"rowListen", "category"},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.button);
    Fresh();
    // 400 points bring btnMoreApps and the five learnt words below bring btnMyWords, so each
    // button of the table can be clicked on the same set-up.
    engine::Prefs().SetInt("points", 400);
    OpenPlayed();
    for (int i = 0; i < 5; ++i) GlobalsManager::wordList[i]->learnStatus = 1;
    GlobalsManager::SaveWordValuesJSON();
    Open("start");
    // Buttons placed directly in the menu panel can be clicked only once it is open; the others
    // are reached without it.
    if (Object(c.button)->parent() == Object("panelMenu")) Run("click btnOpenMenu");
    Run("click " + c.button);
    EXPECT_TRUE(Requested(c.scene));
  }
}

TEST_F(StartTest, RestartButtonsTellTheGameListWhichGame) {
  // These numbers are not the sections of the mode buttons: fall is game 1 but section 3, and
  // spelling is game 3 but section 4. The four buttons load the same scene, so this number alone
  // tells it which game to list.
  for (auto [button, game] : std::vector<std::pair<std::string, int>>{
           {"btnFallRestart", 1}, {"btnQuizRestart", 2}, {"btnTypeRestart", 3}, {"btnListenRestart", 4}}) {
    SCOPED_TRACE(button);
    Open("start");
    Run("click " + button);
    EXPECT_EQ(GlobalsManager::selectedGameType, game);
  }
}

TEST_F(StartTest, NoVisibleButtonErasesTheStore) {
  Open("start");
  // Walks the whole object tree with its own stack instead of recursion. Visibility is not asked,
  // so buttons in closed panels are checked too.
  std::vector<engine::GameObject*> stack{&engine::Engine::Get().ActiveScene()->root()};
  while (!stack.empty()) {
    engine::GameObject* o = stack.back();
    stack.pop_back();
    if (auto* button = o->GetComponent<engine::Button>()) {
      for (const std::string& action : button->ActionLabels())
        EXPECT_EQ(action.find("DeletePrefs"), std::string::npos) << o->Path();
    }
    for (const auto& child : o->children()) stack.push_back(child.get());
  }
}

TEST_F(StartTest, BackKeyAsksToQuit) {
  Open("start");
  Run("back");
  EXPECT_TRUE(Requested("quit"));
}

TEST_F(StartTest, ShareSendsTheStoreLinkAndCompletesTheShareMission) {
  GlobalsManager::useCloudServices = true;
  Open("start");
  Run("click btnShare");
  ASSERT_EQ(services_->shared.size(), 1u);
  const std::string title = GlobalsManager::appTitles[GlobalsManager::selectedAppID];
  const std::string package = GlobalsManager::appAndroidIds[GlobalsManager::selectedAppID];
  const std::string& text = services_->shared[0].text;
  EXPECT_EQ(services_->shared[0].subject, title);
  // rfind with position 0 can match only at the start, so this is a test for a prefix.
  EXPECT_EQ(text.rfind(title + ". ", 0), 0u) << text;
  // The inner equals sign is written %3D so that the whole campaign pair stays the value of the
  // one referrer parameter.
  const std::string ending = "details?id=" + package + "&referrer=utm_source%3Dappshare";
  // Must stop the test when it fails: the unsigned subtraction below would wrap around and substr
  // would throw.
  ASSERT_GE(text.size(), ending.size());
  EXPECT_EQ(text.substr(text.size() - ending.size()), ending) << text;
  EXPECT_NE(text.find(" : "), std::string::npos) << text;
  EXPECT_TRUE(GlobalsManager::missionList[4]->isCompleted);
  // 20 starting coins plus the 10 of the share mission, already stored right after the click.
  EXPECT_EQ(engine::Prefs().GetInt("totalCoins"), 30);
  EXPECT_NE(std::find(analytics_->calls.begin(), analytics_->calls.end(), "event actionShare button=start"),
            analytics_->calls.end());
}

TEST_F(StartTest, RateButtonOpensTheStorePage) {
  GlobalsManager::useCloudServices = true;
  Open("start");
  Run("click btnRate");
  ASSERT_EQ(services_->openedUrls.size(), 1u);
  // The package id ends this address; the referrer of the shared link is not added here.
  const std::string ending = "details?id=" + GlobalsManager::appAndroidIds[GlobalsManager::selectedAppID];
  const std::string& url = services_->openedUrls[0];
  ASSERT_GE(url.size(), ending.size());
  EXPECT_EQ(url.substr(url.size() - ending.size()), ending);
  EXPECT_NE(std::find(analytics_->calls.begin(), analytics_->calls.end(), "event actionRate button=start"),
            analytics_->calls.end());
}

TEST_F(StartTest, AnalyticsFollowTheCloudSwitch) {
  GlobalsManager::useCloudServices = true;
  Open("start");
  const std::string title = GlobalsManager::appTitles[GlobalsManager::selectedAppID];
  // The literals are wrapped in std::string because a braced list in a range loop needs a single
  // element type, and the entry built with the title already is one.
  for (const std::string& call : {std::string("event sceneStart"), "property appName=" + title,
                                  std::string("property appVersion=iap3"), std::string("property totalCoins=20"),
                                  std::string("property prizeCount=4"), std::string("property learnCount=0")})
    EXPECT_NE(std::find(analytics_->calls.begin(), analytics_->calls.end(), call), analytics_->calls.end()) << call;

  Fresh();
  // Set after Fresh, so that this half does not depend on the value the fixture's set-up leaves
  // behind.
  GlobalsManager::useCloudServices = false;
  Open("start");
  // Other calls may still be recorded with the switch off; just the scene event and these two
  // properties are ruled out.
  for (const std::string& call : analytics_->calls) {
    EXPECT_NE(call, "event sceneStart");
    EXPECT_NE(call.rfind("property appName=", 0), 0u) << call;
    EXPECT_NE(call.rfind("property prizeCount=", 0), 0u) << call;
  }
}

}  // namespace
