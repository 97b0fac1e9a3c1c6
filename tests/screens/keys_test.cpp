// Keyboard play: the focus order over a screen's buttons (and its mirror on an
// Arabic display), Tab and Return, the key bindings of the flash cards, the quiz
// cards and the falling pictures, the ring hiding when the pointer is used, and
// Escape leaving every screen.
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ScreenTest.h"
#include "core/AnswerHistory.h"
#include "core/Codes.h"
#include "core/Screen.h"
#include "engine/KeyFocus.h"
#include "engine/Messages.h"
#include "engine/SceneLoader.h"
#include "engine/WallClock.h"
#include "games/GameFallManager.h"
#include "games/GameQuizManager.h"

namespace {

// Screens are played through scripted key presses, and the outcome is read from the engine's
// focus, the labels, the played clips and the open scene. Where the right answer changes from turn
// to turn, the tests read it from the running game manager and press the matching key. The
// vocabulary, points and settings live in GlobalsManager and the preferences, which are shared by
// all screens, so a loop that needs a clean start for each screen calls ScreenTest::SetUp again
// itself.
class KeysTest : public ScreenTest {
 protected:
  // Asks KeyFocus for the order directly, without pressing a key, so that it can be held against
  // the path Tab really takes.
  static std::vector<std::string> OrderPaths(bool mirrored) {
    std::vector<std::string> paths;
    for (engine::GameObject* o : engine::KeyFocus::Order(*engine::Engine::Get().ActiveScene(), mirrored))
      paths.push_back(o->Path());
    return paths;
  }
  static std::string FocusedPath() {
    engine::GameObject* o = engine::Engine::Get().FocusedButton();
    return o ? o->Path() : "";
  }
  // One Tab; the path of the button it focused ("" for none), which must be in view.
  std::string TabIntoView() {
    Run("key tab");
    engine::GameObject* focused = engine::Engine::Get().FocusedButton();
    if (!focused) return "";
    const engine::Rect r = focused->WorldRect();
    // The hit test at the button's centre finds the button only if it is in view and not covered.
    // It is an EXPECT because ASSERT macros cannot be used in a function that returns a value.
    EXPECT_EQ(engine::Engine::Get().HitTestButton({r.x + r.w / 2, r.y + r.h / 2}), focused)
        << focused->Path() << " is scrolled into view";
    return focused->Path();
  }
  // A quiz set won with the number keys, up to its checkpoint's buttons.
  void WinQuizWithTheNumberKeys() {
    ChooseFirstCategory(2);
    Open("gameQuiz");
    auto* quiz = engine::Engine::Get().ActiveScene()->FindBehaviourOfType<GameQuizManager>();
    // A failed ASSERT leaves only this helper, not the test that called it, so callers check the
    // state they need themselves.
    ASSERT_NE(quiz, nullptr);
    for (int turn = 0; turn < 5; ++turn) {
      // selectedCard is read afresh each turn; it counts from 1, like the number keys.
      Run("key " + std::to_string(quiz->selectedCard));
      EXPECT_TRUE(Visible("correct")) << "turn " << turn;
      Run("wait 1.6");
    }
    // A further pause after the fifth turn's own, giving the checkpoint panel time to come up.
    Run("wait 1.6");
  }
  std::vector<std::string> Pronunciations() const {
    std::vector<std::string> played;
    // Keeps the clips whose path starts with the prefix, so button and result sounds don't disturb
    // the counts.
    for (const std::string& clip : audio_->PlayedClips())
      if (clip.rfind("words/sounds", 0) == 0) played.push_back(clip);
    return played;
  }
};

// One list of paths serves both directions, since mirroring must leave the order of the buttons
// unchanged.
struct OrderCase {
  const char* scene;
  int section;  // the mode chosen before opening the scene (0: none)
  std::vector<std::string> expected;
};

// A mirrored (Arabic) screen reads right to left: its order is the same walk from
// the start side, now on the right, and the ring is drawn where the button is, mirrored.
TEST_F(KeysTest, FocusFollowsReadingOrderAndMirrorsOnArabic) {
  // The order follows where buttons stand on the screen, not the object tree: btnMissions comes
  // between rowQuiz and rowType although those two share a parent and it has another.
  const std::vector<OrderCase> cases = {
      {"start", 0, {"panelContent/groupTopBar/btnPrizes", "btnOpenMenu",
                    "panelContent/panelProgress/rowLearn", "panelContent/panelProgress/rowLearn/btnLearnRestart", "panelContent/panelProgress/rowLearn/btnLearn",
                    "panelContent/panelProgress/rowFall", "panelContent/panelProgress/rowFall/btnFallRestart", "panelContent/panelProgress/rowFall/btnFall",
                    "panelContent/panelProgress/rowQuiz", "panelContent/panelProgress/rowQuiz/btnQuizRestart", "panelContent/panelProgress/rowQuiz/btnQuiz",
                    "panelContent/panelMissions/btnMissions",
                    "panelContent/panelProgress/rowType", "panelContent/panelProgress/rowType/btnTypeRestart", "panelContent/panelProgress/rowType/btnType",
                    "panelContent/panelProgress/rowListen", "panelContent/panelProgress/rowListen/btnListenRestart", "panelContent/panelProgress/rowListen/btnListen",
                    "panelContent/panelFriends/btnShare", "panelContent/panelFriends/btnRate"}},
      {"gameQuiz", 2, {"groupTop/btnBack", "panelContent/txtPanel/btnListen", "groupCards/groupCard1/imgWord1",
                       "groupCards/groupCard2/imgWord2", "groupCards/groupCard3/imgWord3",
                       "groupCards/groupCard4/imgWord4"}},
  };
  for (const OrderCase& c : cases) {
    std::optional<engine::Rect> leftToRightRing;
    // The plain layout has to come first, as its ring is the measure for the mirrored one.
    for (bool mirrored : {false, true}) {
      SCOPED_TRACE(std::string(c.scene) + (mirrored ? " mirrored" : ""));
      ScreenTest::SetUp();
      services_->systemLanguage = "ar";  // the system's language alone mirrors nothing
      engine::SetInterface(nullptr, mirrored);
      if (c.section) ChooseFirstCategory(c.section, "ar");
      Open(c.scene);
      EXPECT_EQ(OrderPaths(mirrored), c.expected);
      // Tab walks the same order from the first button, round to it again.
      std::vector<std::string> walked;
      // One Tab more than there are buttons: the quiz has 6, so the 7th Tab must land on btnBack
      // again.
      for (std::size_t i = 0; i <= c.expected.size(); ++i) {
        Run("key tab");
        walked.push_back(FocusedPath());
      }
      std::vector<std::string> wanted = c.expected;
      if (!wanted.empty()) wanted.push_back(wanted.front());
      EXPECT_EQ(walked, wanted);
      std::optional<engine::Rect> ring = engine::Engine::Get().FocusRing();
      ASSERT_TRUE(ring);
      if (!mirrored) {
        leftToRightRing = ring;
        continue;
      }
      // Mirroring keeps the width and swaps the margins: a ring at x 20 and 100 wide is expected
      // at the canvas width minus 120.
      EXPECT_FLOAT_EQ(ring->x, engine::kCanvasWidth - leftToRightRing->x - leftToRightRing->w);
      EXPECT_FLOAT_EQ(ring->y, leftToRightRing->y);
    }
  }
}

TEST_F(KeysTest, TheRingShowsOnTheFirstKeyAndHidesWhenThePointerIsUsed) {
  ChooseFirstCategory(3);
  Open("learn");
  EXPECT_FALSE(engine::Engine::Get().FocusRing());

  Run("key tab");
  ASSERT_TRUE(engine::Engine::Get().FocusRing());
  engine::Rect ring = *engine::Engine::Get().FocusRing();
  engine::Rect focused = engine::Engine::Get().FocusedButton()->WorldRect();
  // The ring takes its left edge and width from the button as drawn, with no margin at the sides.
  EXPECT_EQ(ring.x, focused.x);
  EXPECT_EQ(ring.w, focused.w);

  Run("tap 10 10");
  EXPECT_FALSE(engine::Engine::Get().FocusRing());
  Run("key tab");
  EXPECT_TRUE(engine::Engine::Get().FocusRing());
}

TEST_F(KeysTest, ReturnAndSpacePressTheFocusedButton) {
  ChooseFirstCategory(3);
  Open("learn");
  // The limit of ten Tabs turns an unreachable button into a failed assertion rather than an
  // endless loop.
  for (int i = 0; i < 10 && FocusedPath() != "btnNext"; ++i) Run("key tab");
  ASSERT_EQ(FocusedPath(), "btnNext");
  Run("key return");
  EXPECT_EQ(TextOf("txtBar"), "1 / 5");
  // No Tab in between: the focus has to stay on btnNext after Return for Space to turn the next
  // card.
  Run("key space");
  EXPECT_EQ(TextOf("txtBar"), "2 / 5");
}

TEST_F(KeysTest, FlashCardsArePagedAndHeardWithKeysUpToTheResult) {
  ChooseFirstCategory(3);
  Open("learn");
  Run("key left");  // no previous card yet: its button is hidden
  EXPECT_EQ(TextOf("txtBar"), "0 / 5");
  Run("key l");
  // The same clip twice: once from the card as it showed, once from the L key. The left arrow
  // added none.
  EXPECT_EQ(Pronunciations(), (std::vector<std::string>{"words/soundsfr/1", "words/soundsfr/1"}));

  for (int i = 0; i < 3; ++i) Run("key right");
  EXPECT_EQ(TextOf("txtBar"), "3 / 5");
  Run("key left");
  EXPECT_EQ(TextOf("txtBar"), "2 / 5");
  Run("key L");  // a capital letter is the same key
  // The card stepped back to has sounded by itself already, so a replay makes the last two clips
  // equal.
  EXPECT_EQ(Pronunciations().back(), Pronunciations()[Pronunciations().size() - 2]);
  // Three steps from "2 / 5" complete the set, which opens the result.
  for (int i = 0; i < 3; ++i) Run("key right");
  driver_.Settle();
  EXPECT_EQ(Scene(), "result");
  // Stepping back and forward again must neither lose a word nor list it twice.
  EXPECT_EQ(GlobalsManager::wordLearntList.size(), 5u);
}

TEST_F(KeysTest, AQuizSetIsWonWithTheNumberKeys) {
  WinQuizWithTheNumberKeys();
  EXPECT_TRUE(Visible("checkpoint"));
}

TEST_F(KeysTest, AfterTheCheckpointReturnGoesOnThroughContinueNotBack) {
  WinQuizWithTheNumberKeys();
  ASSERT_TRUE(Visible("btnContinue"));
  Run("key return");
  EXPECT_EQ(FocusedPath(), "checkpoint/btnContinue") << "the first Return shows the ring on the panel's main button";
  Run("key return");
  driver_.Settle();
  EXPECT_EQ(Scene(), "gameQuizResult");
  Run("key return");
  // Only the last part of the path is compared. For a path without a slash rfind gives npos, and
  // npos + 1 wraps to 0, so the whole path is taken.
  EXPECT_EQ(FocusedPath().substr(FocusedPath().rfind('/') + 1), "btnContinue") << "a result screen focuses Continue";
}

TEST_F(KeysTest, SpaceOnASwitchKeepsTheFocusOnTheSwitch) {
  Open("settings");
  // A search within the path, because the switch sits inside other objects.
  for (int i = 0; i < 20 && FocusedPath().find("btnVibrationOn") == std::string::npos; ++i) Run("key tab");
  ASSERT_NE(FocusedPath().find("btnVibrationOn"), std::string::npos);
  Run("key space");
  // btnVibrationOn is the half shown while vibration is on, so pressing it stores 0 and leaves
  // btnVibrationOff in its place.
  EXPECT_EQ(engine::Prefs().GetInt("vibrationStatus"), 0);
  EXPECT_NE(FocusedPath().find("btnVibrationOff"), std::string::npos) << "the focus moves to the switch's other half";
  Run("key space");
  EXPECT_EQ(engine::Prefs().GetInt("vibrationStatus"), 1);
  EXPECT_NE(FocusedPath().find("btnVibrationOn"), std::string::npos);
}

TEST_F(KeysTest, TabReachesEveryRowOfAListAndScrollsItIntoView) {
  WinQuizWithTheNumberKeys();
  Run("click btnContinue");
  driver_.Settle();
  ASSERT_EQ(Scene(), "gameQuizResult");
  std::set<std::string> rows;
  for (int i = 0; i < 40; ++i) {
    const std::string path = TabIntoView();
    ASSERT_FALSE(path.empty());
    // The slash after the number keeps row 1 from matching a row such as 10.
    for (int row = 1; row <= 5; ++row)
      if (path.find("wordRowPrefab" + std::to_string(row) + "/") != std::string::npos) rows.insert(path);
  }
  EXPECT_GE(rows.size(), 5u) << "every word of the set can be reached";
}

// The long lists make cards near their view only; Tab still walks them item by
// item, each card's buttons together, to the last item, each scrolled into view.
TEST_F(KeysTest, TabWalksALongListItemByItemToItsLastItem) {
  struct ListCase {
    const char* scene;
    std::string prefix;
    std::vector<std::string> items;
  };
  ChooseFirstCategory(Section::Learn);
  for (const auto& word : GlobalsManager::wordList) word->learnStatus = 1;
  // 29 categories join the one already there, which makes the 30 cards expected below.
  for (int id = 2; id <= 30; ++id)
    GlobalsManager::categoryList.push_back(
        std::make_shared<Category>(1, id, "Category " + std::to_string(id), CategoryStatus::Downloadable, id));
  std::vector<ListCase> cases = {{"myWords", "wordRowPrefab", {}}, {"learnCategory", "prefabPanelLearn", {}}};
  for (int n = 1; n <= 100; ++n) cases[0].items.push_back("wordRowPrefab" + std::to_string(n));
  for (int n = 1; n <= 30; ++n) cases[1].items.push_back("prefabPanelLearn" + std::to_string(n));
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.scene);
    Open(c.scene);
    std::vector<std::string> reached;
    // At most three Tabs per item, so 300 for the hundred words, and the walk ends early once
    // enough items are reached.
    for (int i = 0; i < 3 * static_cast<int>(c.items.size()) && reached.size() < c.items.size(); ++i) {
      const std::string path = TabIntoView();
      ASSERT_FALSE(path.empty());
      const std::size_t at = path.find(c.prefix);
      // Buttons outside the list, such as those of the screen's frame, are stops too and are
      // passed over.
      if (at == std::string::npos) continue;
      // Cuts the item out of the path: ".../wordRowPrefab12/panelRow/btnTranslation" gives
      // "wordRowPrefab12".
      const std::string item = path.substr(at, path.find('/', at) - at);
      // Successive buttons of one card count once. A card returned to after another is added again
      // and breaks the comparison, which is how the test shows that each card's buttons come
      // together.
      if (reached.empty() || reached.back() != item) reached.push_back(item);
    }
    EXPECT_EQ(reached, c.items);
  }
}

// A wheel or a touchpad scrolls the list without the pointer moving: the focused
// item's card, gone far from the view, is filled for another item, and the focus
// leaves it rather than move to that other word.
TEST_F(KeysTest, TheFocusLeavesAnItemWhoseCardAnotherItemTakesOver) {
  ChooseFirstCategory(Section::Learn);
  for (const auto& word : GlobalsManager::wordList) word->learnStatus = 1;
  Open("myWords");
  while (TabIntoView().find("wordRowPrefab1/") == std::string::npos) ASSERT_FALSE(HasFailure());
  // Jumps to the far end in one move, so that the first row's card is wanted for another item.
  engine::Find("panelScroll")->GetComponent<engine::ScrollRect>()->SetHorizontalNormalizedPosition(1);
  // The list refills its cards on a frame, not at the moment the position is set.
  Run("frames 1");
  EXPECT_EQ(FocusedPath(), "");
  // Return would sound a word if the focus had stayed on the reused card.
  Run("key return");
  EXPECT_TRUE(audio_->PlayedClips().empty()) << "no other word is pressed";
}

TEST_F(KeysTest, TheArrowsScrollAListWithoutButtons) {
  Open("start");  // builds the missions
  Open("missions");
  auto* scroll = engine::Find("panelScroll")->GetComponent<engine::ScrollRect>();
  EXPECT_FLOAT_EQ(scroll->normalizedPosition().x, 0);
  for (int i = 0; i < 4 && FocusedPath().find("panelScroll") == std::string::npos; ++i) Run("key tab");
  ASSERT_NE(FocusedPath().find("panelScroll"), std::string::npos) << "the list is a stop of the focus";
  Run("key right");
  EXPECT_GT(scroll->normalizedPosition().x, 0);
  // Presses left over once the end is reached must leave the position at 1, not push it beyond.
  for (int i = 0; i < 40; ++i) Run("key right");
  EXPECT_FLOAT_EQ(scroll->normalizedPosition().x, 1) << "the arrows reach the end of the list";
  Run("key left");
  EXPECT_LT(scroll->normalizedPosition().x, 1);
}

TEST_F(KeysTest, AFallingWordsSetIsWonWithTheArrowAndNumberKeys) {
  ChooseFirstCategory(Section::Fall);
  Open("gameFall");
  Run("wait 4.05");  // the start countdown
  auto* fall = engine::Engine::Get().ActiveScene()->FindBehaviourOfType<GameFallManager>();
  ASSERT_NE(fall, nullptr);
  std::set<std::string> used;
  for (int turn = 0; turn < 5; ++turn) {
    // leftRight 0 means that imgWord1, the upper picture, is the one asked for.
    const bool upper = fall->leftRight == 0;
    // Even turns use the arrows and odd turns the digits: an upper picture is "up" on turn 0 and
    // "1" on turn 1.
    const std::string key = turn % 2 == 0 ? (upper ? "up" : "down") : (upper ? "1" : "2");
    used.insert(key);
    Run("key " + key);
    // The mark is not required on the fifth turn, since that touch completes the set.
    EXPECT_TRUE(engine::Find(upper ? "imgWord1" : "imgWord2")->Find("correct")->activeInHierarchy() || turn == 4)
        << "turn " << turn << " key " << key;
    Run("wait 1.05");
  }
  EXPECT_TRUE(Visible("checkpoint"));
  // Five right touches at 5 points each.
  EXPECT_EQ(GlobalsManager::points, 25);
  EXPECT_GE(used.size(), 2u);
}

TEST_F(KeysTest, LReplaysTheWordOnPictureSceneLearningAndOnAnOpenDetailCard) {
  ChooseFirstCategory(Section::Learn);
  // With the automatic pronunciation off, the one clip counted below can only come from the key.
  GlobalsManager::wordSoundStatus = 0;
  GlobalsManager::premiumGroup = 1;
  Open("learnPremium");
  Run("key l");
  ASSERT_EQ(Pronunciations().size(), 1u);
  // Clears the log so that the checks on the next screen start from no clips.
  audio_->events.clear();
  // Index 2 is the third word, whose id is 3, hence the clip "words/soundsfr/3" at the end.
  GlobalsManager::wordQuizList = {GlobalsManager::wordList[2]};
  Open("gameQuizResult");
  Run("key l");
  EXPECT_TRUE(Pronunciations().empty()) << "no listen button shows before the card opens";
  Run("click wordRowPrefab1/panelRow/btnTranslation");
  Run("key l");
  EXPECT_EQ(Pronunciations(), std::vector<std::string>{"words/soundsfr/3"});
}

// Every screen of the scene folder: the back key leads to the start screen, apart
// from the screens below.
TEST_F(KeysTest, EscapeLeavesEveryScreenForItsParent) {
  // A screen not listed is expected to lead to start, so a new scene needs an entry only if its
  // parent is another screen.
  const std::map<std::string, std::string> notToStart = {
      {"start", "quit"},
      {"gameListenResult", "gameCategory"},
      {"gameFallResult", "gameCategory"},
      {"gameQuizResult", "gameCategory"},
      {"learnPremium", "startPremium"},
      {"learnPremiumResult", "startPremium"},
      {"playPremium", "startPremium"},
  };
  int screens = 0;
  for (const auto& entry : std::filesystem::directory_iterator(MOTMOT_SOURCE_DIR "/scenes")) {
    if (entry.path().extension() != ".json") continue;
    const std::string scene = entry.path().stem().string();
    SCOPED_TRACE(scene);
    // Loaded apart from the running game, just to see whether the scene has a Screen behaviour to
    // handle the key.
    engine::SceneLoadResult file = engine::LoadSceneFile(entry.path());
    ASSERT_NE(file.scene, nullptr) << file.error;
    if (!file.scene->FindBehaviourOfType<Screen>()) continue;  // the boot scene, the gallery
    ++screens;
    // Every screen starts from fresh state; otherwise choices made for one would reach the next.
    ScreenTest::SetUp();
    ChooseFirstCategory(Section::Quiz);
    GlobalsManager::premiumGroup = 1;
    // Dates the answer 172,800 seconds, or two days, back.
    engine::WallClock::Move(-2 * 86400);
    AnswerHistory::RecordAnswer(1, answer_mode::learn, true);  // a word due, for the review
    // The clock must return to the present before the scene opens, or no time would have passed
    // and the word would not be due.
    engine::WallClock::UseSystemClock();
    Open(scene);
    // A screen lacking something it needs may move on by itself, and Escape would then be tested
    // on the wrong one.
    ASSERT_EQ(Scene(), scene);
    Run("key escape");
    auto parent = notToStart.find(scene);
    EXPECT_EQ(Scene(), parent == notToStart.end() ? "start" : parent->second);
  }
  // Guards against a loop that finds few or no scenes and so passes without testing anything.
  EXPECT_GE(screens, 25);
}
}  // namespace
