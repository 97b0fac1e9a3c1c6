// Screen tests of the game result screens "gameQuizResult" and "gameFallResult"
// and of the detail card they open: headline and points of an ordinary and of the
// category's last set, one row per word, the card's lines, listen and favourite
// buttons, the word's history under the lines, and the back key closing the card
// before it leaves.
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "ScreenTest.h"
#include "core/AnswerHistory.h"
#include "core/Codes.h"
#include "engine/WallClock.h"
#include "widgets/DetailCard.h"

namespace {

// What the twins differ in, for the cases they share.
struct Twin {
  const char* scene;
  // Points at the static list the game fills and the result scene reads, so a helper can fill
  // either game's list.
  WordList* list;
  // A pointer to member, so that one helper can mark either game's status with `.*`.
  int Word::*status;
  const char* title;
  const char* points;
  // Shown instead of `points` when the set finishes the category.
  const char* doubled;
  // Height of row 1; each further row lies 300 lower, so the third quiz row is at -1600 - 600 =
  // -2200.
  float firstRowY;
  // Where the continue button leads after an ordinary set. A set that finishes the category leads
  // to "gameCategory" instead.
  const char* next;
  const char* event;
};

const Twin kQuiz{"gameQuizResult", &GlobalsManager::wordQuizList, &Word::quizStatus, "Photo Quiz - Animals",
                 "+35  points", "+70  points", -1600, "gameQuiz", "sceneQuizResult"};
const Twin kFall{"gameFallResult", &GlobalsManager::wordFallList, &Word::fallStatus, "Falling Words - Animals",
                 "+25  points", "+50  points", -2000, "gameFall", "sceneFallResult"};

// No game is played here: a test fills the game's list and statuses as the checkpoint would, then
// opens the result scene, which builds its rows from them. List, statuses and language must
// therefore be set before the scene opens.
class GameResultTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ChooseFirstCategory(Section::Quiz);
  }

  // Ids count from 1, the list from 0.
  static Word& WordAt(int wordID) { return *GlobalsManager::wordList[wordID - 1]; }
  // The set just played: words `firstID`..`lastID`, marked done as the game's checkpoint does.
  static void PlayedSet(const Twin& twin, int firstID, int lastID) {
    // The list is static, so words of an earlier set would otherwise add rows.
    twin.list->clear();
    for (int id = firstID; id <= lastID; ++id) {
      twin.list->push_back(GlobalsManager::wordList[id - 1]);
      WordAt(id).*twin.status = 1;
    }
  }
  // Changes the status only and leaves the played list alone: these words count towards a finished
  // category but get no row.
  static void MarkDone(const Twin& twin, int firstID, int lastID) {
    for (int id = firstID; id <= lastID; ++id) WordAt(id).*twin.status = 1;
  }

  // Rows are numbered from 1 by their place in the set, not by word id. A row that was not built
  // gives null, which the tests use to check the number of rows.
  static engine::GameObject* Row(int n) { return engine::Find("wordRowPrefab" + std::to_string(n)); }
  static std::string Picture(engine::GameObject* image) { return image->GetComponent<engine::Image>()->sprite.path; }
  void OpenCard(int row) { Run("click wordRowPrefab" + std::to_string(row) + "/panelRow/btnTranslation"); }
  static engine::GameObject* Line(const std::string& suffix) { return engine::Find("group" + suffix); }
  // The languages whose line shows, from the top down.
  static std::vector<std::string> VisibleLines() {
    std::vector<std::pair<float, std::string>> shown;
    // The height is negated, so an ascending sort puts the highest line first. The order returned
    // is thus the one on screen, not the order of this list.
    for (const char* s : {"En", "Sp", "De", "Fr", "It", "Ru", "Tr", "Po", "Jp", "Ch", "Hi", "Ar"})
      if (Line(s)->activeInHierarchy()) shown.emplace_back(-Line(s)->rect.anchoredPosition.y, s);
    std::sort(shown.begin(), shown.end());
    std::vector<std::string> names;
    for (const auto& [y, s] : shown) names.push_back(s);
    return names;
  }
  static std::string Favorite() { return Picture(engine::Find("btnFavorite")); }
};

TEST_F(GameResultTest, AnOrdinarySetShowsCheckpointItsPointsAndOneRowPerWord) {
  GlobalsManager::useCloudServices = true;
  for (const Twin& twin : {kQuiz, kFall}) {
    SCOPED_TRACE(twin.scene);
    // Prepares the state again for each twin, so the second does not start from what the first
    // left behind.
    SetUp();
    GlobalsManager::useCloudServices = true;
    PlayedSet(twin, 1, 5);
    Open(twin.scene);

    EXPECT_EQ(TextOf("appTitle"), twin.title);
    EXPECT_EQ(TextOf("txtGame"), "Checkpoint");
    EXPECT_EQ(TextOf("txtPoints"), twin.points);
    EXPECT_TRUE(Visible("iconCheckpoint"));
    EXPECT_FALSE(Visible("iconVictory"));
    EXPECT_TRUE(Logged(std::string("event ") + twin.event));
    for (int n = 1; n <= 5; ++n) {
      ASSERT_NE(Row(n), nullptr) << n;
      // Row 5 of the quiz lies at -1600 - 1200 = -2800, that of the falling words at -2000 - 1200
      // = -3200.
      EXPECT_FLOAT_EQ(Row(n)->rect.anchoredPosition.y, twin.firstRowY - 300 * (n - 1)) << n;
      // The set starts at word 1, so here row number and word id agree.
      EXPECT_EQ(Picture(Row(n)->FindDescendant("imgWord")), "words/images/" + std::to_string(n));
      EXPECT_EQ(Row(n)->FindDescendant("txtWord")->GetComponent<engine::Text>()->text,
                GlobalsManager::GetWordName(WordAt(n)));
      EXPECT_EQ(Row(n)->FindDescendant("txtTranslate")->GetComponent<engine::Text>()->text, WordAt(n).wordNameEn);
      EXPECT_TRUE(Row(n)->FindDescendant("txtTranslate")->activeInHierarchy());
    }
    // With rows 1 to 5 found above, this shows that there is no row too many.
    EXPECT_EQ(Row(6), nullptr);
    EXPECT_EQ(TextOf("wordRowPrefab1/panelRow/txtWord"), "l'abeille");
    // "l'abeille" does not tell the gender, so the row adds the form with "une"; "le chat" already
    // tells it and its group stays hidden.
    EXPECT_EQ(TextOf("wordRowPrefab1/panelRow/groupGender/txtGender"), "une abeille");
    EXPECT_FALSE(Row(3)->FindDescendant("groupGender")->activeInHierarchy()) << "le chat shows its gender";

    Run("click btnContinue");
    EXPECT_TRUE(Requested(twin.next));
  }
}

TEST_F(GameResultTest, TheQuizListIsSizedToItsRowsAndScrolledToTheTop) {
  PlayedSet(kQuiz, 11, 13);
  Open("gameQuizResult");
  // The size follows the number of rows, not the ids: three rows of 300 and 300 more make 1200.
  EXPECT_EQ(engine::Find("panelList")->rect.sizeDelta.y, 300 * 3 + 300);
  // A vertical position of 1 is the top of the list.
  EXPECT_FLOAT_EQ(engine::Find("panelScroll")->GetComponent<engine::ScrollRect>()->normalizedPosition().y, 1);
}

TEST_F(GameResultTest, TheSetThatFinishesTheCategoryShowsDoublePointsAndLeadsToTheCategoryList) {
  for (const Twin& twin : {kQuiz, kFall}) {
    SCOPED_TRACE(twin.scene);
    SetUp();
    // With the five words of the played set, all 100 are done, which is what makes this set the
    // category's last. Leaving out one id would give the ordinary checkpoint.
    MarkDone(twin, 1, 95);
    PlayedSet(twin, 96, 100);
    Open(twin.scene);

    EXPECT_EQ(TextOf("txtGame"), "Double points");
    EXPECT_EQ(TextOf("txtPoints"), twin.doubled);
    EXPECT_TRUE(Visible("iconVictory"));
    EXPECT_FALSE(Visible("iconCheckpoint"));
    std::vector<std::string> actions = engine::Find("btnContinue")->GetComponent<engine::Button>()->ActionLabels();
    // If the scene's own action stayed beside the new one, a click would ask for two scenes.
    EXPECT_EQ(actions.size(), 1u) << "the scene's own target is dropped";
    Run("click btnContinue");
    EXPECT_TRUE(Requested("gameCategory"));
    EXPECT_FALSE(Requested(twin.next));
  }
}

TEST_F(GameResultTest, AnEmptySetBuildsNoRowAndAnEnglishDisplayHidesTheEnglishLine) {
  kQuiz.list->clear();
  Open("gameQuizResult");
  EXPECT_EQ(Row(1), nullptr);
  EXPECT_EQ(TextOf("txtGame"), "Checkpoint");
  // An empty set still shows the ordinary headline and points.
  EXPECT_EQ(TextOf("txtPoints"), "+35  points");

  SetUp();
  // Both settings must agree and be in place before the scene opens, since the rows take their
  // words from them.
  GlobalsManager::appLanguage = "en";
  GlobalsManager::fieldLanguage = "wordNameEn";
  PlayedSet(kFall, 1, 2);
  Open("gameFallResult");
  EXPECT_EQ(TextOf("wordRowPrefab1/panelRow/txtWord"), "bee");
  // The word itself is already English, so a translation line would only repeat it.
  EXPECT_FALSE(Row(1)->FindDescendant("txtTranslate")->activeInHierarchy());
}

TEST_F(GameResultTest, TheCardShowsTheWordInEveryLanguageEachLinePlayingItsOwnRecording) {
  GlobalsManager::useCloudServices = true;
  GlobalsManager::wordSoundStatus = 0;
  PlayedSet(kQuiz, 1, 5);
  Open("gameQuizResult");
  EXPECT_FALSE(Visible("detailCard"));
  OpenCard(3);

  const Word& word = WordAt(3);
  ASSERT_TRUE(Visible("detailCard"));
  EXPECT_EQ(TextOf("txtDetail"), GlobalsManager::GetWordName(word));
  EXPECT_EQ(Picture(engine::Find("imgDetail")), "words/images/3");
  EXPECT_EQ(VisibleLines(), (std::vector<std::string>{"En", "Sp", "De", "Fr", "It", "Ru", "Tr", "Po", "Jp", "Ch", "Hi", "Ar"}));
  EXPECT_EQ(Line("En")->rect.anchoredPosition, (engine::Vec2{-70, 1550}));
  // Twelve lines lie 140 apart, so the last is eleven steps below the first, at 1550 - 1540 = 10.
  EXPECT_EQ(Line("Ar")->rect.anchoredPosition, (engine::Vec2{-70, 1550 - 11 * 140}));
  EXPECT_EQ(TextOf("txtWordJp"), word.wordNameJp);
  EXPECT_EQ(TextOf("txtWordFr"), word.wordNameFr);
  EXPECT_TRUE(Logged("event showTranslations"));

  Run("click btnListenSp");
  Run("click btnListenAr");
  // The button beside the word itself plays the display language, French here, hence "soundsfr" in
  // the list below.
  Run("click detailCard/panelDetail/groupName/btnListen");
  EXPECT_EQ(audio_->PlayedClips(), (std::vector<std::string>{"words/soundssp/3", "words/soundsar/3", "words/soundsfr/3"}));

  Run("click btnDetailClose");
  EXPECT_FALSE(Visible("detailCard"));
  EXPECT_FALSE(AnySceneRequested());
}

TEST_F(GameResultTest, BlankNamesLeaveNoGapTheTenthLineSitsAt290) {
  WordAt(2).wordNameHi = "";
  // A name of nothing but spaces and tabs counts as blank, just like an empty one.
  WordAt(2).wordNameAr = " \t ";
  PlayedSet(kFall, 1, 5);
  Open("gameFallResult");
  OpenCard(2);

  EXPECT_EQ(VisibleLines(), (std::vector<std::string>{"En", "Sp", "De", "Fr", "It", "Ru", "Tr", "Po", "Jp", "Ch"}));
  // Nine steps below the first line: 1550 - 9 * 140 = 290.
  EXPECT_FLOAT_EQ(Line("Ch")->rect.anchoredPosition.y, 290);
  EXPECT_FALSE(Visible("groupHi"));
  EXPECT_FALSE(Visible("groupAr"));

  // A second word while the card is open replaces the first on the one card.
  Run("back");
  OpenCard(1);
  OpenCard(4);
  EXPECT_EQ(TextOf("txtDetail"), GlobalsManager::GetWordName(WordAt(4)));
  // The lines hidden for word 2 must come back for a word that has all its names.
  EXPECT_EQ(VisibleLines().size(), 12u);
  Run("back");
  EXPECT_FALSE(Visible("detailCard"));
  EXPECT_FALSE(AnySceneRequested());
}

// The detail card's two events are sent whatever the cloud switch says; the
// screen's own event waits for the cloud.
TEST_F(GameResultTest, TheCardsEventsAreSentWithTheCloudOffAndTheScreenEventIsNot) {
  GlobalsManager::useCloudServices = false;
  PlayedSet(kQuiz, 1, 5);
  Open("gameQuizResult");
  OpenCard(2);
  Run("click btnFavorite");
  EXPECT_TRUE(Logged("event showTranslations"));
  EXPECT_TRUE(Logged("event favoriteHandler"));
  EXPECT_FALSE(Logged("event sceneQuizResult"));
}

TEST_F(GameResultTest, TheFavouriteToggleIsSavedAtOnceAndAnyNonZeroStateCountsAsFavourite) {
  GlobalsManager::useCloudServices = true;
  // Neither 0 nor 1, to show that the card tests for non-zero rather than for 1.
  WordAt(5).favoriteStatus = 2;
  PlayedSet(kQuiz, 1, 5);
  Open("gameQuizResult");

  OpenCard(1);
  EXPECT_EQ(Favorite(), "ui/icon-heart-outline");
  Run("click btnFavorite");
  EXPECT_EQ(Favorite(), "ui/icon-heart");
  // Read from the saved data while the card is still open, so saving does not wait for it to
  // close.
  EXPECT_EQ(StoredStatus(1, "favoriteStatus"), 1);
  EXPECT_TRUE(Logged("event favoriteHandler"));
  Run("click btnFavorite");
  EXPECT_EQ(Favorite(), "ui/icon-heart-outline");
  EXPECT_EQ(StoredStatus(1, "favoriteStatus"), 0);

  OpenCard(5);
  EXPECT_EQ(Favorite(), "ui/icon-heart");
  Run("click btnFavorite");
  // The toggle clears the state to 0; it does not step 2 down to 1.
  EXPECT_EQ(WordAt(5).favoriteStatus, 0);
  EXPECT_EQ(StoredStatus(5, "favoriteStatus"), 0);
}

TEST_F(GameResultTest, TheBackKeyClosesTheCardFirstThenLeavesToTheCategoryList) {
  PlayedSet(kFall, 1, 5);
  Open("gameFallResult");
  OpenCard(1);
  Run("back");
  EXPECT_FALSE(Visible("detailCard"));
  EXPECT_FALSE(AnySceneRequested());
  // The card is closed now, so the same key leaves the screen.
  Run("back");
  EXPECT_TRUE(Requested("gameCategory"));
}

// The card's history line read from a fixture history, on a clock frozen at
// 9 October 2025, 08:53 UTC, in UTC.
class CardHistoryTest : public GameResultTest {
 protected:
  static constexpr std::int64_t kNow = 1'760'000'000;
  static constexpr std::int64_t kDay = 24 * 60 * 60;

  // The previous TZ is remembered before it is overwritten, and tzset makes the C library take up
  // the new zone. The clock is frozen before any test opens a scene, so "today" and "yesterday" do
  // not depend on when the test runs.
  void SetUp() override {
    GameResultTest::SetUp();
    if (const char* tz = std::getenv("TZ")) previousTz_ = tz;
    setenv("TZ", "UTC", 1);
    tzset();
    engine::WallClock::Set(kNow);
  }
  void TearDown() override {
    engine::WallClock::UseSystemClock();
    // A variable that was not set is removed again rather than left empty, and tzset below puts
    // the old zone into effect.
    if (previousTz_) setenv("TZ", previousTz_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
    GameResultTest::TearDown();
  }
  // Adds one entry to the saved history. The tests add a word's answers oldest first and before
  // the scene opens.
  static void Answer(int wordID, const std::string& mode, bool right, std::int64_t time) {
    engine::Prefs().AppendAnswer({.wordID = wordID, .mode = mode, .right = right, .tolerant = false, .time = time});
  }

  // Empty when TZ was not set before the test.
  std::optional<std::string> previousTz_;
};

TEST_F(CardHistoryTest, TheCardShowsTheWordsBoxTimesSeenRightWrongAndLastTime) {
  // A learn entry counts as seen but not as a right answer: word 1 ends with "2" seen and "1 / 0".
  Answer(1, answer_mode::learn, true, kNow - 3 * kDay);
  Answer(1, answer_mode::quiz, true, kNow - 2 * kDay);  // due after a day: up to box 2
  Answer(2, answer_mode::learn, true, kNow - 2 * kDay);
  Answer(2, answer_mode::quiz, true, kNow - kDay);
  // One wrong answer undoes the step to box 2. It also sets the last time: 3600 seconds before
  // 08:53 is "today 07:53".
  Answer(2, answer_mode::fall, false, kNow - 3600);  // back to box 1
  Answer(4, answer_mode::type, true, kNow - kDay - 3600);
  // Only 59 minutes after the answer before it, so the word stays in box 1, though both answers
  // count as right. One day and a minute before 08:53 gives "yesterday 08:52".
  Answer(4, answer_mode::type, true, kNow - kDay - 60);  // before it is due: no box up
  struct Case {
    int row;
    const char* box;
    const char* seen;
    const char* answers;
    const char* last;
  };
  PlayedSet(kQuiz, 1, 5);
  Open("gameQuizResult");
  // Word 5 has no entry at all and shows the texts for an empty history.
  for (const Case& c : {Case{1, "2 of 5", "2", "1 / 0", "7 Oct 2025"}, Case{2, "1 of 5", "3", "1 / 1", "today 07:53"},
                        Case{4, "1 of 5", "2", "2 / 0", "yesterday 08:52"}, Case{5, "new", "0", "0 / 0", "never"}}) {
    SCOPED_TRACE(c.row);
    OpenCard(c.row);
    EXPECT_EQ(TextOf("txtStatBox"), c.box);
    EXPECT_EQ(TextOf("txtStatSeen"), c.seen);
    EXPECT_EQ(TextOf("txtStatAnswers"), c.answers);
    EXPECT_EQ(TextOf("txtStatLast"), c.last);
    // Closes the card, so that the next row is opened from the list.
    Run("back");
  }
}

}  // namespace
