// Screen tests of the falling-words game "gameFall": the start countdown, the run
// of the two pictures into the end zone, right and wrong touches, the checkpoint,
// the reward panel and continuing the same turn, short sets and the ways out.
#include <set>
#include <string>
#include <vector>

#include "ScreenTest.h"
#include "games/GameFallManager.h"

namespace {

// Drives the scene "gameFall" with scripted commands, then checks the scene's objects, the
// manager's fields, the saved statuses and the recorded sounds, events and scene requests. A
// typical test prepares the category, changes the word list if it needs to, opens the scene, waits
// out the countdown and touches the picture that holds the asked or the decoy word. Words, points
// and coins are static in GlobalsManager, so a test changes the word list before it opens the
// scene. Fresh repeats the preparation where one test plays several games.
constexpr double kCountdownSeconds = 4.05;  // "3", "2", "1", then "Go!" for a second
// Time after a right touch until the next turn has cleared the marks or, after the last word,
// until the checkpoint shows.
constexpr double kNextTurnSeconds = 0.55;
// Time after a wrong touch until the reward panel is open; at 0.5 seconds it is still closed.
constexpr double kWrongSeconds = 0.75;

class FallTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ChooseFirstCategory(3);
  }
  // Repeats the preparation inside a test body, for tests that play more than one game. Changes to
  // the word list or statuses belong after this call and before the scene opens.
  void Fresh() {
    ScreenTest::SetUp();
    ChooseFirstCategory(3);
  }

  // Looks the manager up in the active scene on each call, so the scene must be open. Take a new
  // reference after opening the game again.
  GameFallManager& Fall() {
    auto* fall = engine::Engine::Get().ActiveScene()->FindBehaviourOfType<GameFallManager>();
    EXPECT_NE(fall, nullptr);
    return *fall;
  }
  // Opens the game and waits for its first turn.
  void OpenFirstTurn() {
    Open("gameFall");
    Run("wait " + std::to_string(kCountdownSeconds));
  }
  // Ids count from 1 and the list from 0, so word 1 is at index 0. This holds while the list is in
  // id order without gaps.
  static Word& WordAt(int wordID) { return *GlobalsManager::wordList[wordID - 1]; }
  // Both ends are included: with 100 words, (1, 97) leaves 98 to 100 to play. A lastID of 0 marks
  // nothing.
  static void MarkFallDone(int firstID, int lastID) {
    for (int id = firstID; id <= lastID; ++id) WordAt(id).fallStatus = 1;
  }
  // A leftRight of 0 puts the asked word on imgWord1, any other value on imgWord2. The answer
  // belongs to the current turn, so a test that needs the name after a touch stores it first.
  std::string AskedName() { return Fall().leftRight == 0 ? "imgWord1" : "imgWord2"; }
  std::string DecoyName() { return Fall().leftRight == 0 ? "imgWord2" : "imgWord1"; }
  std::string Picture(const std::string& name) {
    return engine::Find(name)->GetComponent<engine::Image>()->sprite.path;
  }
  static std::string PictureOf(int wordID) { return "words/images/" + std::to_string(wordID); }
  bool Interactable(const std::string& name) {
    return engine::Find(name)->GetComponent<engine::Button>()->interactable;
  }
  // The marks are children of each picture, and a mark also counts as not shown while its picture
  // is hidden.
  bool MarkShown(const std::string& picture, const char* mark) {
    return engine::Find(picture)->Find(mark)->activeInHierarchy();
  }
  float X(const std::string& name) { return engine::Find(name)->rect.anchoredPosition.x; }

  // Ends with the next turn open or, after the last word of the set, with the checkpoint showing.
  void TouchRight() {
    Run("click " + AskedName());
    Run("wait " + std::to_string(kNextTurnSeconds));
  }
  void PlayRight(int touches) {
    for (int i = 0; i < touches; ++i) TouchRight();
  }
};

// Away from the window the pictures stop and the turn is not lost; back, a
// countdown of three real seconds, then they run on.
TEST_F(FallTest, AwayFromTheWindowTheTurnHoldsAndGoesOnAfterACountdown) {
  Open("gameFall");
  // Half a second past the countdown, so the pictures are already on the move when the window goes
  // away.
  Run("wait " + std::to_string(kCountdownSeconds + 0.5));
  engine::Engine::Get().SetAway(true);
  Run("frames 1");  // the frame that finds the window away holds the game
  // Read after the frame that holds the game; a position read before it could differ by that
  // frame's movement.
  const float x = engine::Find("imgWord1")->rect.anchoredPosition.x;
  // Far longer than a whole run, which takes under ten seconds, so a turn that kept running would
  // have ended in the reward panel.
  Run("wait 30");
  EXPECT_TRUE(Visible("panelPause"));
  EXPECT_EQ(TextOf("txtPause"), "Paused");
  EXPECT_FALSE(Visible("panelReward")) << "the turn is not lost while away";
  EXPECT_FLOAT_EQ(engine::Find("imgWord1")->rect.anchoredPosition.x, x);
  engine::Engine::Get().SetAway(false);
  Run("frames 1");
  EXPECT_EQ(TextOf("txtPause"), "3");
  // Half-way through the second of "2", clear of the moments when the label changes.
  Run("wait 1.5");
  EXPECT_EQ(TextOf("txtPause"), "2");
  EXPECT_FLOAT_EQ(engine::Find("imgWord1")->rect.anchoredPosition.x, x) << "held during the countdown";
  // Together 3.1 seconds since the return, just past the three-second countdown.
  Run("wait 1.6");
  EXPECT_FALSE(Visible("panelPause"));
  Run("wait 0.2");
  EXPECT_NE(engine::Find("imgWord1")->rect.anchoredPosition.x, x) << "the pictures run on";
  EXPECT_FALSE(Visible("panelReward"));
}

TEST_F(FallTest, TheStartCountdownShowsThreeTwoOneGoAndTheFirstTurnRunsTwoPicturesOfTheSet) {
  GlobalsManager::useCloudServices = true;
  Open("gameFall");
  EXPECT_EQ(GlobalsManager::selectedGameType, 1);
  EXPECT_EQ(GlobalsManager::selectedSection, 3);
  EXPECT_TRUE(Logged("event sceneFall"));
  EXPECT_EQ(TextOf("txtBar"), "0 / 5");
  EXPECT_EQ(TextOf("txtCounter"), "3");
  EXPECT_TRUE(Visible("imgCounter"));
  EXPECT_FALSE(Visible("imgWord1") || Visible("imgWord2") || Visible("txtPanel"));
  // Each label stays for one second: "3" from 0, "2" from 1, "1" from 2 and "Go!" from 3.
  for (const char* shown : {"2", "1", "Go!"}) {
    Run("wait 1");
    EXPECT_EQ(TextOf("txtCounter"), shown);
    EXPECT_FALSE(Visible("imgWord1"));
  }
  // Three seconds have passed, so this reaches 4.05, the same moment as kCountdownSeconds.
  Run("wait 1.05");

  GameFallManager& fall = Fall();
  EXPECT_FALSE(Visible("imgCounter"));
  // One tick for each of the four labels, and no other sound so far.
  EXPECT_EQ(audio_->PlayedClips(), std::vector<std::string>(4, "sounds/tick"));
  EXPECT_EQ(TextOf("txtWord"), GlobalsManager::GetWordName(WordAt(fall.targetWord)) + " ?");
  EXPECT_EQ(Picture(AskedName()), PictureOf(fall.targetWord));
  EXPECT_EQ(Picture(DecoyName()), PictureOf(fall.fakeWord));
  EXPECT_NE(fall.targetWord, fall.fakeWord);
  EXPECT_TRUE(fall.targetWord >= 1 && fall.targetWord <= 5 && fall.fakeWord >= 1 && fall.fakeWord <= 5);
  // The run starts at x = 580 and goes towards larger x; a twentieth of a second in, both pictures
  // are just past the start and level with each other.
  EXPECT_GT(X("imgWord1"), 580);
  EXPECT_FLOAT_EQ(X("imgWord1"), X("imgWord2"));
  EXPECT_FLOAT_EQ(engine::Find("imgWord1")->rect.anchoredPosition.y, 270);
  EXPECT_FLOAT_EQ(engine::Find("imgWord2")->rect.anchoredPosition.y, -380);
}

TEST_F(FallTest, FiveRightTouchesOnEitherSideAskEachWordOnceAndReachTheCheckpoint) {
  OpenFirstTurn();
  std::set<int> asked;
  std::set<int> sides;
  for (int touch = 1; touch <= 5; ++touch) {
    GameFallManager& fall = Fall();
    EXPECT_EQ(asked.count(fall.targetWord), 0u) << "asked twice: " << fall.targetWord;
    asked.insert(fall.targetWord);
    sides.insert(fall.leftRight);
    // Kept before the click, because the next turn may put the asked word on the other side while
    // the marks to check stay on this picture.
    std::string right = AskedName();
    Run("click " + right);
    // The fifth touch leads to the checkpoint instead of another turn, so marks and bar are
    // checked only for the first four.
    if (touch < 5) {
      EXPECT_TRUE(MarkShown(right, "correct"));
      EXPECT_EQ(TextOf("txtBar"), std::to_string(touch) + " / 5");
      EXPECT_FLOAT_EQ(Width("progressBar"), Width("emptyBar") * touch / 5);
    }
    Run("wait " + std::to_string(kNextTurnSeconds));
    if (touch < 5) {
      EXPECT_FALSE(MarkShown(right, "correct")) << "the next turn clears the marks";
    }
  }
  EXPECT_EQ(asked, (std::set<int>{1, 2, 3, 4, 5}));

  EXPECT_TRUE(Visible("checkpoint"));
  EXPECT_EQ(TextOf("txtCheckpoint"), "Checkpoint \nCongratulations!");
  EXPECT_EQ(TextOf("txtPoints"), "+25  points");
  for (const char* hidden : {"imgWord1", "imgWord2", "txtPanel", "panelBar", "imgStart", "imgStop", "btnBack"})
    EXPECT_FALSE(Visible(hidden)) << hidden;
  // Read from the saved data, not from the words in memory: the checkpoint has stored the five
  // words played, and word 6, outside the set, is untouched.
  for (int id = 1; id <= 5; ++id) EXPECT_EQ(StoredStatus(id, "fallStatus"), 1) << id;
  EXPECT_EQ(StoredStatus(6, "fallStatus"), 0);
  EXPECT_EQ(GlobalsManager::wordFallList.size(), 5u);
  EXPECT_EQ(GlobalsManager::points, 25);
  EXPECT_EQ(GlobalsManager::missionList[10]->currentValue, 25);  // mission 11, "Champion of Speed"
  EXPECT_EQ(audio_->PlayedClips().back(), "sounds/finish2");
  EXPECT_TRUE(Logged("property fallCount=5"));

  Run("wait 1.6");
  EXPECT_TRUE(Visible("btnContinue"));
  Run("click btnContinue");
  Run("frames 2");
  EXPECT_TRUE(Requested("gameFallResult"));
}

TEST_F(FallTest, TheFifthTurnsDecoyIsAnyOfTheOtherFourWords) {
  std::set<int> lastDecoys;
  for (int session = 0; session < 12; ++session) {
    Fresh();
    OpenFirstTurn();
    // The words not asked before the current turn. If 3 and 1 were asked, then 2, 4 and 5 remain
    // and the decoy must be one of them. On the fourth turn a single id remains after the erase,
    // so that turn's decoy is also the fifth turn's asked word.
    std::set<int> notAsked{1, 2, 3, 4, 5};
    for (int touch = 1; touch <= 4; ++touch) {
      notAsked.erase(Fall().targetWord);
      EXPECT_EQ(notAsked.count(Fall().fakeWord), 1u) << "before the last turn the decoy is not asked yet";
      TouchRight();
    }
    GameFallManager& fall = Fall();
    // No unasked word is left beside the target now, so the decoy has to come from words already
    // asked.
    EXPECT_EQ(fall.targetWord, *notAsked.begin());
    EXPECT_NE(fall.fakeWord, fall.targetWord);
    EXPECT_TRUE(fall.fakeWord >= 1 && fall.fakeWord <= 5) << fall.fakeWord;
    lastDecoys.insert(fall.fakeWord);
  }
  // The decoy is drawn, so one game proves little; over twelve games at least three different ids
  // must turn up.
  EXPECT_GE(lastDecoys.size(), 3u) << "the last decoy is drawn from the whole set";
}

TEST_F(FallTest, AWrongTouchMarksBothPicturesAndOpensTheRewardPanel) {
  OpenFirstTurn();
  std::string right = AskedName(), wrong = DecoyName();
  Run("click " + wrong);
  EXPECT_TRUE(MarkShown(wrong, "wrong"));
  EXPECT_TRUE(MarkShown(right, "correct"));
  EXPECT_FALSE(Interactable(right));
  EXPECT_EQ(audio_->PlayedClips().back(), "sounds/wrong");
  float stoppedAt = X("imgWord1");
  Run("wait 0.5");
  EXPECT_FLOAT_EQ(X("imgWord1"), stoppedAt) << "the run stops at a touch";
  EXPECT_FALSE(Visible("panelReward"));
  // Together with the half second above this makes kWrongSeconds.
  Run("wait 0.25");

  EXPECT_TRUE(Visible("panelReward"));
  EXPECT_EQ(TextOf("txtCoinsCount"), "You have 20 coins");
  EXPECT_FALSE(Visible("imgWord1") || Visible("imgWord2") || Visible("txtPanel"));
  // Unlike at the checkpoint, the bar and the start and stop pictures stay, since the game can
  // still go on.
  EXPECT_TRUE(Visible("panelBar") && Visible("imgStart") && Visible("imgStop"));
  EXPECT_EQ(GlobalsManager::points, 0);
  EXPECT_EQ(engine::Prefs().GetString("words"), "");
}

TEST_F(FallTest, ContinuingReplaysTheSameTurnFromTheStartPlaces) {
  OpenFirstTurn();
  // Moves on to the second turn first, so that the replay can be told from a game that starts over
  // at its first word.
  TouchRight();
  GameFallManager& fall = Fall();
  // Copies, because `fall` refers to the live manager and would show the values after the replay.
  const int asked = fall.targetWord, decoy = fall.fakeWord, side = fall.leftRight;
  const std::string right = AskedName();
  Run("click " + DecoyName());
  Run("wait " + std::to_string(kWrongSeconds));
  Run("click btnUseCoins");
  Run("frames 1");

  EXPECT_FALSE(Visible("panelReward"));
  // Continuing costs 10 of the 20 coins.
  EXPECT_EQ(GlobalsManager::totalCoins, 10);
  EXPECT_EQ(TextOf("txtCoins"), "10");
  EXPECT_TRUE(Visible("imgWord1") && Visible("imgWord2") && Visible("txtPanel"));
  EXPECT_EQ(fall.targetWord, asked);
  EXPECT_EQ(fall.fakeWord, decoy);
  EXPECT_EQ(fall.leftRight, side);
  EXPECT_EQ(Picture(right), PictureOf(asked));
  EXPECT_LT(X("imgWord1"), 600) << "the run starts again from x = 580";
  EXPECT_FALSE(MarkShown("imgWord1", "wrong") || MarkShown("imgWord1", "correct") || MarkShown("imgWord2", "wrong") ||
               MarkShown("imgWord2", "correct"));
  // The replay must not count the word again: still the second item, so a right touch brings the
  // bar to "2 / 5".
  EXPECT_EQ(fall.currentItem, 2);
  Run("click " + right);
  EXPECT_EQ(TextOf("txtBar"), "2 / 5");
}

TEST_F(FallTest, APictureReachingTheEndZoneFadesBothAndIgnoresTouchesDuringTheFade) {
  OpenFirstTurn();
  GameFallManager& fall = Fall();
  double ranFor = 0;
  // Polls in steps of 0.1 seconds; the limit of ten ends the loop even if the end zone is never
  // noticed.
  while (fall.turnOpen && ranFor < 10) {
    Run("wait 0.1");
    ranFor += 0.1;
  }
  EXPECT_FALSE(fall.turnOpen) << "the end zone is reached before the run ends";
  EXPECT_LT(X("imgWord1"), GameFallManager::kRunEndX);
  EXPECT_GT(ranFor, 5) << "the player has time to read";
  float stoppedAt = X("imgWord1");

  EXPECT_FALSE(Interactable("imgWord1") || Interactable("imgWord2"));
  // Goes to the driver directly, because here the refused click is the expected result.
  EXPECT_FALSE(driver_.RunCommand("click " + AskedName()));
  Run("wait 0.5");
  EXPECT_FLOAT_EQ(X("imgWord1"), stoppedAt);
  const float alpha = engine::Find("imgWord1")->GetComponent<engine::Image>()->color.a;
  EXPECT_TRUE(alpha > 0 && alpha < 1) << "half-way through the fade: " << alpha;
  EXPECT_FALSE(Visible("panelReward"));
  // 1.05 seconds after the run ended the fade is over and the panel has opened.
  Run("wait 0.55");
  EXPECT_TRUE(Visible("panelReward"));
  EXPECT_FALSE(Visible("txtPanel"));
  EXPECT_EQ(TextOf("txtBar"), "0 / 5");

  Run("click btnUseCoins");
  Run("frames 1");
  // The fade must be undone, or the replayed turn would run with invisible pictures.
  EXPECT_FLOAT_EQ(engine::Find("imgWord1")->GetComponent<engine::Image>()->color.a, 1);
  EXPECT_TRUE(fall.turnOpen);
  Run("click " + AskedName());
  EXPECT_EQ(TextOf("txtBar"), "1 / 5");
}

TEST_F(FallTest, ShortSetsReachTheirCheckpoint) {
  struct Case {
    const char* what;
    int categorySize;  // words kept in the catalogue
    int left;          // of them, words not yet won
    int decoyFrom;     // lowest id a decoy may have
  };
  for (Case c : {Case{"three words left", 100, 3, 1}, Case{"one word left", 100, 1, 1},
                 Case{"a category of two", 2, 2, 1}}) {
    SCOPED_TRACE(c.what);
    Fresh();
    GlobalsManager::wordList.resize(c.categorySize);
    // Leaves the last `left` ids to play: with 100 words and 1 left, words 1 to 99 are won and
    // only 100 can be asked, so its decoy is a won word.
    MarkFallDone(1, c.categorySize - c.left);
    OpenFirstTurn();
    EXPECT_EQ(TextOf("txtBar"), "0 / " + std::to_string(c.left));
    for (int touch = 1; touch <= c.left; ++touch) {
      GameFallManager& fall = Fall();
      EXPECT_GT(fall.targetWord, c.categorySize - c.left);
      EXPECT_NE(fall.fakeWord, 0);
      EXPECT_NE(fall.fakeWord, fall.targetWord);
      EXPECT_TRUE(Visible(DecoyName()));
      TouchRight();
    }
    EXPECT_TRUE(Visible("checkpoint"));
    // These sets finish their category, so the points are doubled; they are 50 whether the set
    // held one word or three.
    EXPECT_EQ(TextOf("txtCheckpoint"), "Double points \nCongratulations!");
    EXPECT_EQ(TextOf("txtPoints"), "+50  points");
  }
}

TEST_F(FallTest, AOneWordCategoryBorrowsADecoyOrPlaysItsPictureAlone) {
  GlobalsManager::wordList[99]->categoryID = 2;  // word 100 alone in category 2
  GlobalsManager::selectedCategoryID = 2;
  OpenFirstTurn();
  EXPECT_EQ(Fall().targetWord, 100);
  // Category 2 has no second word, so the decoy comes from the other category.
  EXPECT_TRUE(Fall().fakeWord >= 1 && Fall().fakeWord <= 99) << Fall().fakeWord;
  TouchRight();
  EXPECT_TRUE(Visible("checkpoint"));

  Fresh();
  GlobalsManager::wordList.resize(1);
  OpenFirstTurn();
  // With a single word in the whole catalogue there is nothing to borrow: 0 stands for no decoy,
  // and its picture stays hidden.
  EXPECT_EQ(Fall().fakeWord, 0);
  EXPECT_TRUE(Visible(AskedName()));
  EXPECT_FALSE(Visible(DecoyName()));
  TouchRight();
  EXPECT_TRUE(Visible("checkpoint"));
  EXPECT_EQ(StoredStatus(1, "fallStatus"), 1);
}

TEST_F(FallTest, TheBackKeyLeadsToResultOnlyFromTheCheckpoint) {
  // No touch leaves the first turn running, where the back key leads to "start"; five touches
  // reach the checkpoint, where it leads to "result".
  for (int touches : {0, 5}) {
    SCOPED_TRACE(touches);
    Fresh();
    OpenFirstTurn();
    PlayRight(touches);
    Run("back");
    Run("frames 2");
    EXPECT_TRUE(Requested(touches == 5 ? "result" : "start"));
  }
}

TEST_F(FallTest, ACategoryWithoutWordsGoesBackToStart) {
  GlobalsManager::selectedCategoryID = 2;
  // No countdown to wait for: the way back is requested as soon as the scene opens.
  Open("gameFall");
  EXPECT_TRUE(Requested("start"));
}

}  // namespace
