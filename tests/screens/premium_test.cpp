// Screen tests of the picture scenes: the entry "startPremium", learning
// "learnPremium", its result "learnPremiumResult" and the detail card both open,
// and the game "playPremium"; and the check that every object's marker lands on
// the object's own pixels in the composed background.
#include <cctype>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <SDL_image.h>
#include <nlohmann/json.hpp>

#include "ScreenTest.h"
#include "core/Catalogue.h"
#include "core/WordMedia.h"
#include "engine/Display.h"

namespace {

// Shared ground for the learning and playing tests. The catalogue and the chosen scene are static
// state in GlobalsManager, so a test sets them up first and opens the screen afterwards. A test
// either keeps the built-in objects and picks their group, or calls UseScene for small numbered
// ones whose names, ids and positions are easy to predict.
class PictureScenesTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ChooseFirstCategory(1);  // the language taught is French
  }

  // A scene of its own, replacing the built-in objects: `count` objects with ids
  // 1..count on background 1 (or on backgrounds 1, 2, 3, ... when `apart`).
  static void UseScene(int count, bool apart = false) {
    // The built-in objects are gone after this, so a test that expects "le cheval" or id 100101
    // must not call UseScene.
    GlobalsManager::wordPremiumList.clear();
    for (int id = 1; id <= count; ++id) {
      auto w = std::make_shared<WordPremium>();
      w->wordID = id;
      w->categoryID = 7;
      w->wordNameEn = "thing" + std::to_string(id);
      w->wordNameFr = "la chose " + std::to_string(id);
      w->imgBackground = apart ? id : 1;
      // Each object gets its own x, 200 apart: id 1 stands at -800, id 6 at 200, id 8 at 600. A
      // target placed on the wrong object therefore shows up as a wrong position.
      w->position = {-1000.f + 200.f * static_cast<float>(id), 0};
      w->scale = {1.5f, 1.5f, 1};
      GlobalsManager::wordPremiumList.push_back(w);
    }
    // Must equal the categoryID given above, or the screens would look for the objects of another
    // group.
    GlobalsManager::premiumGroup = 7;
  }
  // Gives the live object, so a test can change its state before opening a screen. An unknown id
  // throws and ends the test instead of handing out a bad reference.
  static WordPremium& Object(int id) {
    for (const auto& w : GlobalsManager::wordPremiumList)
      if (w->wordID == id) return *w;
    throw std::out_of_range("no object " + std::to_string(id));
  }
  // Reads the saved preference rather than the object in memory, which is how the tests tell that
  // a change was stored and not just made. Something must have been saved before the call, since
  // parse throws on text that is not JSON. An id that is missing from the store gives -1, which
  // matches neither 0 nor 1.
  static int StoredPremium(int wordID, const char* status) {
    auto stored = nlohmann::json::parse(engine::Prefs().GetString("premiumWords"));
    for (const auto& w : stored["Items"])
      if (w["wordID"] == wordID) return w[status];
    return -1;
  }
  // Keeps the order of the list, so a comparison checks the sequence of the visit as well as its
  // members.
  static std::vector<int> LearntListIDs() {
    std::vector<int> ids;
    for (const auto& w : GlobalsManager::wordPremiumLearntList) ids.push_back(w->wordID);
    return ids;
  }
  // Compares the bar with its track instead of with a fixed width, so the tests hold for a track
  // of any size: a bar of 200 on a track of 600 gives one third.
  static float BarShare(const char* bar, const char* track) { return Width(bar) / Width(track); }
  // The name may be a path such as "groupWord/btnFavorite", which is needed where two objects
  // share a name. The object and its image must exist, because neither lookup is checked.
  static std::string Picture(const char* name) { return engine::Find(name)->GetComponent<engine::Image>()->sprite.path; }
};

// --- Entry ---------------------------------------------------------------------

TEST_F(PictureScenesTest, EntryOffersLearningAndPlayingForEachScene) {
  struct Case {
    const char* button;
    const char* scene;
    int group;
  };
  for (Case c : {Case{"groupScene1/btnLearn", "learnPremium", 1}, Case{"groupScene2/btnPlay", "playPremium", 2},
                 Case{"groupScene3/btnLearn", "learnPremium", 3}}) {
    SCOPED_TRACE(c.button);
    Open("startPremium");
    Run(std::string("click ") + c.button);
    EXPECT_EQ(Scene(), c.scene);
    EXPECT_EQ(GlobalsManager::premiumGroup, c.group);
  }
  Open("startPremium");
  Run("back");
  EXPECT_EQ(Scene(), "start");
}

// A display that notes the pictures asked to be decoded ahead.
class AheadDisplay : public engine::Display {
 public:
  std::string Screenshot(engine::Scene&, const std::string&, int, int) override { return "no screenshots here"; }
  // The size is cut to whole numbers, so that 2560.0 by 1440.0 is noted as "2560x1440" and can be
  // compared as text.
  void DecodeAhead(const std::string& file, float width, float height) override {
    asked.push_back(file + " " + std::to_string(int(width)) + "x" + std::to_string(int(height)));
  }
  std::vector<std::string> asked;
};

// While the player chooses, the background of the scene learnt last (at first,
// the first scene's) is decoded at the size the picture scenes draw it.
TEST_F(PictureScenesTest, EntryHasTheBackgroundOfTheSceneLearntLastDecodedAhead) {
  auto display = std::make_unique<AheadDisplay>();
  // The engine takes over the display below, so this plain pointer is what still reaches its
  // notes. It is used only until the display is taken out again.
  AheadDisplay* ahead = display.get();
  engine::SetDisplay(std::move(display));
  struct Case {
    int premiumGroup;
    std::string background;
  };
  // Group 0 means that no scene has been learnt yet and falls back to background 1. Group 2 asks
  // for its own background.
  for (const Case& c : {Case{0, "wordsPremium/background/1"}, Case{2, "wordsPremium/background/2"}}) {
    SCOPED_TRACE(c.premiumGroup);
    // Emptied before each opening, so the comparison below also proves that this opening asked for
    // exactly one picture.
    ahead->asked.clear();
    GlobalsManager::premiumGroup = c.premiumGroup;
    Open("startPremium");
    EXPECT_EQ(ahead->asked, std::vector<std::string>{engine::Resources::LoadSprite(c.background).file + " 2560x1440"});
  }
  // Takes the noting display out, so that tests run later in the same process do not draw on it.
  engine::SetDisplay(nullptr);
}

// --- Learning ------------------------------------------------------------------

TEST_F(PictureScenesTest, LearningShowsTheFirstObjectOnItsBackgroundWithItsMarker) {
  // The log line with the screen's name is checked with the cloud services switched on.
  GlobalsManager::useCloudServices = true;
  GlobalsManager::premiumGroup = 1;
  Open("learnPremium");

  const WordPremium& horse = *GlobalsManager::wordPremiumList[0];
  EXPECT_EQ(TextOf("txtWord"), "le cheval");
  EXPECT_EQ(TextOf("txtTranslate"), "horse");
  EXPECT_EQ(engine::Find("imgWord")->GetComponent<engine::Image>()->sprite.path, "wordsPremium/background/1");
  // The marker takes both place and size from the object's own data. The last test of this file
  // checks that data against the picture itself.
  EXPECT_EQ(engine::Find("imgTarget")->rect.anchoredPosition, horse.position);
  EXPECT_EQ(engine::Find("imgTarget")->rect.localScale, horse.scale);
  EXPECT_TRUE(Visible("panelAction"));
  EXPECT_FALSE(Visible("btnShowWord"));
  EXPECT_EQ(Width("progressBar"), 0);
  EXPECT_EQ(audio_->PlayedClips().back(), "words/soundsfr/100101");
  EXPECT_TRUE(Logged("screen LearnPremium MyScreens"));
  EXPECT_EQ(GlobalsManager::practiceMorePremium, 0);
}

// Three objects make each decision worth a third of the bar. Learnt and postponed both count:
// after one of each it stands at 2/3, although only one object has been learnt. The third decision
// opens the result without a further click.
TEST_F(PictureScenesTest, DecisionsAreSavedAtOnceAndTheBarShowsTheirShare) {
  UseScene(3);
  Open("learnPremium");
  Run("click btnLearnt");
  // Checked in the middle of the visit, so the save cannot be one that happens when the visit
  // ends.
  EXPECT_EQ(StoredPremium(1, "learnStatus"), 1);
  EXPECT_FLOAT_EQ(BarShare("progressBar", "emptyBar"), 1.f / 3);
  EXPECT_EQ(TextOf("txtWord"), "la chose 2") << "the next object is shown at once";

  Run("click btnListen");
  EXPECT_EQ(audio_->PlayedClips().back(), "words/soundsfr/2") << "listen plays the object on screen";
  Run("click btnPostponed");
  EXPECT_FLOAT_EQ(BarShare("progressBar", "emptyBar"), 2.f / 3);
  Run("click btnListen");
  EXPECT_EQ(audio_->PlayedClips().back(), "words/soundsfr/3");
  Run("click btnLearnt");
  EXPECT_EQ(Scene(), "learnPremiumResult");
  // The list holds every object decided on, in the order shown. Object 2 is in it although it was
  // postponed and is stored with status 0 below.
  EXPECT_EQ(LearntListIDs(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(StoredPremium(2, "learnStatus"), 0);
}

// With nothing learnt, the two counts on the result part ways. The first line goes by the objects
// decided on in the visit, 3, while the words left and the percentage go by learnStatus, which
// gives 3 left and 0 %.
TEST_F(PictureScenesTest, PostponingEveryObjectListsThemAllAndMarksNoneLearnt) {
  UseScene(3);
  Open("learnPremium");
  for (int i = 0; i < 3; ++i) Run("click btnPostponed");
  EXPECT_EQ(LearntListIDs(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(GlobalsManager::GetPremiumLearnWordsCount(7), 0);
  EXPECT_EQ(TextOf("txtLearntCount"), "You have learnt 3 new words.");
  EXPECT_EQ(TextOf("txtLeftCount"), "There are  3 words left to learn.");
  EXPECT_EQ(TextOf("txtPercentage"), "0 %");
}

// The toggle writes 0 or 1 and does not bring an earlier value back: the 7 becomes 0 on the first
// click and 1 on the second.
TEST_F(PictureScenesTest, FavouriteToggleIsSavedAtOnce) {
  UseScene(2);
  Object(1).favoriteStatus = 7;  // any value but 0 counts as favourite
  Open("learnPremium");
  EXPECT_EQ(engine::Find("btnFavorite")->GetComponent<engine::Image>()->sprite.path, "ui/heart");
  Run("click btnFavorite");
  EXPECT_EQ(StoredPremium(1, "favoriteStatus"), 0);
  EXPECT_EQ(engine::Find("btnFavorite")->GetComponent<engine::Image>()->sprite.path, "ui/heart-empty");
  Run("click btnFavorite");
  EXPECT_EQ(StoredPremium(1, "favoriteStatus"), 1);
}

TEST_F(PictureScenesTest, LearningEnglishHidesTheTranslationLines) {
  UseScene(2);
  // Both settings have to change together: one names the language taught, the other the field its
  // words are read from. The translation would then only repeat the English name.
  GlobalsManager::appLanguage = "en";
  GlobalsManager::fieldLanguage = "wordNameEn";
  Open("learnPremium");
  EXPECT_FALSE(Visible("txtTranslate"));
  Run("click btnLearnt");
  EXPECT_FALSE(Visible("txtTranslate")) << "for the whole visit";
  Run("click btnLearnt");
  // The hidden line has to carry over to the result rows, which belong to another scene.
  ASSERT_EQ(Scene(), "learnPremiumResult");
  EXPECT_FALSE(Visible("wordRowPrefab1/txtTranslate"));
  EXPECT_FALSE(Visible("wordRowPrefab2/txtTranslate"));
}

// --- Result --------------------------------------------------------------------

struct ResultCase {
  const char* label;
  // Given as ids, which UseScene numbers from 1. These objects are left out of the visit unless
  // all three are learnt, in which case all three come back for practice.
  std::vector<int> learntBefore;  // objects of the three already learnt
  // Needs exactly one entry for each object shown. With {1, 2} already learnt only object 3 is
  // shown, so there is one decision.
  std::vector<bool> decisions;    // learnt (true) or postponed, in order, for the objects shown
  const char* learntCount;
  const char* leftCount;
  // Whole percent of the scene's learnt objects, cut and not rounded: 2 of 3 is 66.67, shown as
  // "66 %".
  const char* percentage;
  // False only for the practice visit, which has no learning progress to show.
  bool barShown;
  // Leads back to the choice of scenes once the last object is learnt, and to learnPremium while
  // objects are left or after a practice visit.
  const char* continueTo;
};

TEST_F(PictureScenesTest, ResultSummaryByCase) {
  const std::vector<ResultCase> cases = {
      {"2 of 3 learnt", {}, {true, true, false}, "You have learnt 3 new words.",
       "There are  1 words left to learn.", "66 %", true, "learnPremium"},
      {"the last one learnt", {1, 2}, {true}, "You have learnt 1 new words.",
       "Congratulations! \n You have learnt all words in the section", "100 %", true, "startPremium"},
      {"all learnt: practice", {1, 2, 3}, {true, true, true}, "You have practised 3 words.", "", "100 %", false,
       "learnPremium"},
  };
  for (const ResultCase& c : cases) {
    SCOPED_TRACE(c.label);
    // A practice visit may leave this static flag changed, so each case starts it from the same
    // value.
    GlobalsManager::practiceMorePremium = 0;
    UseScene(3);
    // Has to come before the scene opens, because learnPremium decides from these states which
    // objects the visit shows.
    for (int id : c.learntBefore) Object(id).learnStatus = 1;
    Open("learnPremium");
    for (bool learnt : c.decisions) Run(learnt ? "click btnLearnt" : "click btnPostponed");
    // Fails when the decisions of a case do not match the number of objects shown, before the
    // texts of the wrong screen are compared.
    ASSERT_EQ(Scene(), "learnPremiumResult");
    EXPECT_EQ(TextOf("txtLearntCount"), c.learntCount);
    EXPECT_EQ(TextOf("txtLeftCount"), c.leftCount);
    EXPECT_EQ(TextOf("txtPercentage"), c.percentage);
    EXPECT_EQ(Visible("bar"), c.barShown);
    EXPECT_EQ(TextOf("wordRowPrefab1/txtTranslate"), GlobalsManager::wordPremiumLearntList[0]->wordNameEn);
    EXPECT_EQ(engine::Find("btnContinue")->GetComponent<engine::Button>()->ActionLabels(),
              std::vector<std::string>{"LearnPremiumResultManager.LoadScene(\"" + std::string(c.continueTo) + "\")"})
        << "the continue button has one action, where it leads";
    Run("click btnContinue");
    EXPECT_EQ(Scene(), c.continueTo);
  }
}

TEST_F(PictureScenesTest, ResultListsTheVisitWithAListenButtonPerRowAndBackLeadsToTheScenes) {
  UseScene(3);
  Open("learnPremium");
  for (int i = 0; i < 3; ++i) Run("click btnLearnt");
  // Each row takes 300 and the list has 300 more, so three rows give 1200. A new row height has to
  // change here and in the row distance below.
  EXPECT_EQ(engine::Find("panelList")->rect.sizeDelta.y, 3 * 300 + 300);
  EXPECT_EQ(engine::Find("wordRowPrefab3")->rect.anchoredPosition.y - engine::Find("wordRowPrefab2")->rect.anchoredPosition.y,
            -300);
  // Every row has a btnListen, so the row's name has to lead the path.
  Run("click wordRowPrefab2/btnListen");
  EXPECT_EQ(audio_->PlayedClips().back(), "words/soundsfr/2");
  Run("back");
  EXPECT_EQ(Scene(), "startPremium");
}

// An object whose article is elided shows its gender under its name, on the panel,
// on its card and in its result row, as the words' cards do.
TEST_F(PictureScenesTest, AnElidedObjectNameShowsItsGender) {
  GlobalsManager::premiumGroup = 1;
  // Automatic pronunciation is of no interest here and is switched off.
  GlobalsManager::wordSoundStatus = 0;
  Open("learnPremium");
  EXPECT_EQ(TextOf("txtWordGender"), "") << "le cheval: the article shows the gender";
  // The tree is the tenth object of its scene, as result row 10 below shows, so nine decisions
  // reach it. The limit of 10 turns a missing tree into a failed assertion instead of an endless
  // loop.
  for (int i = 0; i < 10 && TextOf("txtWord") != "l'arbre"; ++i) Run("click btnLearnt");
  ASSERT_EQ(TextOf("txtWord"), "l'arbre");
  EXPECT_EQ(TextOf("txtWordGender"), "un arbre");
  Run("click btnTranslations");
  ASSERT_TRUE(Visible("txtGender"));
  EXPECT_EQ(TextOf("txtGender"), "un arbre");
  // Closes the card only, so the decisions below act on the screen behind it.
  Run("back");
  // Stops as soon as the result opens, since btnLearnt belongs to the learning screen. At most two
  // decisions may be left at the tree.
  for (int i = 0; i < 2 && Scene() == "learnPremium"; ++i) Run("click btnLearnt");
  ASSERT_EQ(Scene(), "learnPremiumResult");
  EXPECT_EQ(TextOf("wordRowPrefab10/txtWord"), "l'arbre");
  EXPECT_EQ(TextOf("wordRowPrefab10/txtGender"), "un arbre");
  EXPECT_EQ(TextOf("wordRowPrefab1/txtGender"), "");
}

// --- Detail card -----------------------------------------------------------------

// The card for a built-in object: its names in every language, each line playing
// that language's recording of the object, no picture (the object stands in the
// scene behind the card), and the back key closing only the card.
TEST_F(PictureScenesTest, LearningOpensTheCardForTheObjectOnScreen) {
  GlobalsManager::premiumGroup = 1;
  GlobalsManager::wordSoundStatus = 0;
  Open("learnPremium");
  Run("click btnLearnt");
  const WordPremium& cow = *GlobalsManager::wordPremiumList[1];
  // The paths of the recordings below contain this id, so another second object would make each of
  // them fail for a confusing reason.
  ASSERT_EQ(cow.wordID, 100102);
  EXPECT_FALSE(Visible("detailCard"));
  Run("click btnTranslations");

  ASSERT_TRUE(Visible("detailCard"));
  EXPECT_EQ(TextOf("txtDetail"), "la vache");
  EXPECT_EQ(TextOf("txtWordEn"), "cow");
  EXPECT_EQ(TextOf("txtWordDe"), "die Kuh");
  EXPECT_EQ(TextOf("txtWordAr"), cow.wordNameAr);
  EXPECT_TRUE(Visible("groupAr"));
  EXPECT_FALSE(Visible("groupPicture"));
  // "la vache" shows its gender by the article, so the line for it stays hidden.
  EXPECT_FALSE(Visible("txtGender"));
  for (const char* language : {"en", "sp", "jp", "ar"}) {
    std::string suffix = language;
    // Button names carry the language with a capital while the sound folders are in lower case:
    // "sp" gives "btnListenSp" but "words/soundssp/100102".
    suffix[0] = static_cast<char>(std::toupper(suffix[0]));
    Run("click btnListen" + suffix);
    EXPECT_EQ(audio_->PlayedClips().back(), std::string("words/sounds") + language + "/100102");
    EXPECT_FALSE(WordRecording(language, cow.wordID).empty()) << language << ": the object has its recording";
  }
  // The learning screen has a btnListen of its own, so the path names the one on the card.
  Run("click groupName/btnListen");
  EXPECT_EQ(audio_->PlayedClips().back(), "words/soundsfr/100102");

  Run("back");
  EXPECT_FALSE(Visible("detailCard"));
  EXPECT_EQ(Scene(), "learnPremium");
  // The first back must be used up by the card. Checking the scene alone would miss a change that
  // was asked for but not yet carried out.
  EXPECT_FALSE(AnySceneRequested());
  EXPECT_EQ(TextOf("txtWord"), "la vache") << "the visit goes on where it was";
  Run("back");
  EXPECT_TRUE(Requested("startPremium"));
}

// The card and the screen each have a btnFavorite, so full paths tell them apart. They also draw
// the heart from different pictures: ui/icon-heart on the card and ui/heart on the screen. The
// state is changed once from each side, and the other side has to follow.
TEST_F(PictureScenesTest, TheCardsFavouriteIsSavedAtOnceAndShownOnTheScreensHeartToo) {
  UseScene(2);
  Open("learnPremium");
  Run("click btnTranslations");
  EXPECT_EQ(Picture("detailCard/panelDetail/groupName/btnFavorite"), "ui/icon-heart-outline");
  Run("click detailCard/panelDetail/groupName/btnFavorite");
  EXPECT_EQ(Picture("detailCard/panelDetail/groupName/btnFavorite"), "ui/icon-heart");
  EXPECT_EQ(StoredPremium(1, "favoriteStatus"), 1);
  Run("click btnDetailClose");
  EXPECT_EQ(Picture("groupWord/btnFavorite"), "ui/heart");
  Run("click groupWord/btnFavorite");
  Run("click btnTranslations");
  EXPECT_EQ(Picture("detailCard/panelDetail/groupName/btnFavorite"), "ui/icon-heart-outline") << "the card reads the state";
  EXPECT_EQ(StoredPremium(1, "favoriteStatus"), 0);
}

TEST_F(PictureScenesTest, EachResultRowOpensTheCardOfItsObjectWithItsHistory) {
  GlobalsManager::premiumGroup = 1;
  Open("learnPremium");
  Run("click btnLearnt");
  Run("click btnPostponed");
  // Starts at 2 because two objects are already decided on. Taking the count from the catalogue
  // keeps the loop right when the scene gains or loses objects.
  for (int i = 2; i < static_cast<int>(GlobalsManager::GetPremiumWordsCount(1)); ++i) Run("click btnLearnt");
  ASSERT_EQ(Scene(), "learnPremiumResult");

  Run("click wordRowPrefab2/btnTranslation");
  ASSERT_TRUE(Visible("detailCard"));
  EXPECT_EQ(TextOf("txtDetail"), "la vache");
  // The two rows show both sides of the box text: the cow was postponed and stays "new", while the
  // horse was learnt and stands in box "1 of 5".
  EXPECT_EQ(TextOf("txtStatBox"), "new") << "postponed, so not yet in a box";
  EXPECT_EQ(TextOf("txtStatSeen"), "1");
  Run("click detailCard/panelDetail/groupName/btnFavorite");
  EXPECT_EQ(StoredPremium(100102, "favoriteStatus"), 1);
  Run("click wordRowPrefab1/btnTranslation");
  EXPECT_EQ(TextOf("txtDetail"), "le cheval") << "the one card shows the new row";
  EXPECT_EQ(TextOf("txtStatBox"), "1 of 5");

  Run("back");
  EXPECT_FALSE(Visible("detailCard"));
  EXPECT_EQ(Scene(), "learnPremiumResult");
  const engine::Rect listen = engine::Find("wordRowPrefab1/btnListen")->WorldRect();
  // A tap goes to whatever lies on top at a point, whereas a click names its object, so only a tap
  // can test the stacking. World rectangles count y upwards and a tap counts it downwards on a
  // screen 1440 high: a button at y 600 with height 100 has its centre at 650 and is tapped at
  // 1440 - 650 = 790.
  Run("tap " + std::to_string(listen.x + listen.w / 2) + " " + std::to_string(1440 - (listen.y + listen.h / 2)));
  EXPECT_EQ(audio_->PlayedClips().back(), "words/soundsfr/100101");
  EXPECT_FALSE(Visible("detailCard")) << "the row's listen button lies above the row's card button";
  const engine::Rect name = engine::Find("wordRowPrefab1/txtWord")->WorldRect();
  // Taps 20 in from the left edge rather than at the centre, so that the point lies on the text
  // even when the name is short.
  Run("tap " + std::to_string(name.x + 20) + " " + std::to_string(1440 - (name.y + name.h / 2)));
  EXPECT_TRUE(Visible("detailCard")) << "a tap on the row's name opens the card";
  // The first back closes the card and the second leaves the result.
  Run("back");
  Run("back");
  EXPECT_TRUE(Requested("startPremium"));
}

// --- Play ----------------------------------------------------------------------

class PlayPremiumTest : public PictureScenesTest {
 protected:
  // The game gives the wanted object's target this name in each turn, so no test has to work out
  // which target is right.
  void FindRight() { Run("click targetCorrect"); }
  // Waits out the time the answer stays on screen, after which the next turn has its targets in
  // place. A second FindRight without this wait would still meet the old turn.
  void FinishTurn() { Run("wait 1.6"); }
  // Counts by tag, so the right target is included along with the wrong ones.
  int Targets() { return static_cast<int>(engine::Engine::Get().ActiveScene()->FindGameObjectsWithTag("objectTargets").size()); }
};

// Six objects share background 1, so there are more than enough others: the wanted one plus three
// makes 4 targets.
TEST_F(PlayPremiumTest, TurnAsksForAnObjectAndPlacesItsTargetAndUpToThreeOthers) {
  UseScene(6);
  Open("playPremium");
  // The game picks the object while the scene opens, so this can only be read afterwards.
  const WordPremium& wanted = *GlobalsManager::selectedPlayPremiumWord;
  EXPECT_EQ(TextOf("txtWord"), wanted.wordNameEn + "?");
  EXPECT_EQ(engine::Find("imgWord")->GetComponent<engine::Image>()->sprite.path, "wordsPremium/background/1");
  EXPECT_EQ(engine::Find("targetCorrect")->rect.anchoredPosition, wanted.position);
  EXPECT_EQ(engine::Find("targetCorrect")->rect.localScale, wanted.scale);
  EXPECT_EQ(Targets(), 4);
  EXPECT_FALSE(Visible("checkpoint"));
}

TEST_F(PlayPremiumTest, APictureWithOnlyTheWantedObjectHasASingleTarget) {
  // With `apart` the three objects stand on backgrounds 1, 2 and 3. No other object is on the
  // wanted one's picture, so none can serve as a wrong target.
  UseScene(3, true);
  Open("playPremium");
  EXPECT_EQ(Targets(), 1);
  EXPECT_NE(engine::Find("targetCorrect"), nullptr);
}

TEST_F(PlayPremiumTest, TheSameWrongTargetTwiceCountsOnce) {
  UseScene(6);
  Open("playPremium");
  Run("click target0");
  EXPECT_EQ(audio_->PlayedClips().back(), "sounds/wrong");
  EXPECT_TRUE(Visible("target0/imgMark"));
  EXPECT_EQ(engine::Find("target0/imgMark")->GetComponent<engine::Image>()->sprite.path, "ui/cross");
  // RunCommand is called directly because the refused click is the expected outcome here, reported
  // as false.
  EXPECT_FALSE(driver_.RunCommand("click target0")) << "its button is disabled";
  // An empty bar and the question mark still in place show that the turn goes on after a wrong
  // pick.
  EXPECT_EQ(Width("progressBar"), 0);
  EXPECT_EQ(TextOf("txtWord").back(), '?');
}

// Eight objects are more than a set needs, so the set ends at the fifth find and not because the
// scene has run out. Starting at 40 points, five finds of 2 points each reach exactly 50.
TEST_F(PlayPremiumTest, ThirdFindFillsThreeFifthsAndTheFifthReachesTheCheckpoint) {
  UseScene(8);
  GlobalsManager::points = 40;
  Open("playPremium");
  for (int find = 1; find <= 3; ++find) {
    const std::string name = GlobalsManager::selectedPlayPremiumWord->wordNameEn;
    FindRight();
    EXPECT_EQ(TextOf("txtWord"), name) << "the question mark goes";
    EXPECT_EQ(engine::Find("targetCorrect/imgMark")->GetComponent<engine::Image>()->sprite.path, "ui/check");
    FinishTurn();
  }
  EXPECT_FLOAT_EQ(BarShare("progressBar", "emptyBar"), 3.f / 5);
  FindRight();
  FinishTurn();
  // No FinishTurn follows the fifth find: the checkpoint and the saved points have to be there at
  // once.
  FindRight();
  EXPECT_EQ(audio_->PlayedClips().back(), "sounds/finish2");
  EXPECT_TRUE(Visible("checkpoint"));
  EXPECT_FALSE(Visible("wordCard"));
  EXPECT_EQ(TextOf("txtPoints"), "+10  points");
  EXPECT_EQ(TextOf("txtCheckpoint"), "Checkpoint \nCongratulations!");
  EXPECT_EQ(engine::Prefs().GetInt("points"), 50);
  EXPECT_EQ(GlobalsManager::missionList[1]->currentValue, 50) << "the point missions count picture-scene points";
  int played = 0;
  // Adds up stored values of 0 or 1, so 5 means that the five objects found were saved and the
  // other three were not. An object missing from the store would count as -1.
  for (const auto& w : GlobalsManager::wordPremiumList) played += StoredPremium(w->wordID, "playStatus");
  EXPECT_EQ(played, 5);
  EXPECT_FALSE(Visible("btnContinue"));
  // The continue button appears only after the win animation, which this wait outlasts.
  Run("wait 1.6");
  EXPECT_TRUE(Visible("btnContinue"));
}

// Five finds are worth 10 points but only 2 fit below the largest int. A plain addition would
// overflow by 8, so the total has to stop at the maximum, both in memory and in the store.
TEST_F(PlayPremiumTest, PointsFoundAtTheTopOfTheRangeStopThere) {
  constexpr int kMax = std::numeric_limits<int>::max();
  UseScene(8);
  GlobalsManager::points = kMax - 2;
  Open("playPremium");
  for (int find = 1; find <= 5; ++find) {
    FindRight();
    FinishTurn();
  }
  EXPECT_TRUE(Visible("checkpoint"));
  EXPECT_EQ(GlobalsManager::points, kMax);
  EXPECT_EQ(engine::Prefs().GetInt("points"), kMax);
}

// One find short of the set of five. Points and play states are granted together at the
// checkpoint, so leaving earlier must change neither, and the points key is not even written.
TEST_F(PlayPremiumTest, LeavingAfterFourFindsAddsNoPointsAndKeepsEveryPlayStatus) {
  UseScene(8);
  Open("playPremium");
  for (int find = 1; find <= 4; ++find) {
    FindRight();
    FinishTurn();
  }
  Run("click btnBack");
  EXPECT_EQ(Scene(), "startPremium");
  EXPECT_EQ(GlobalsManager::points, 0);
  EXPECT_FALSE(engine::Prefs().HasIntKey("points"));
  for (const auto& w : GlobalsManager::wordPremiumList) EXPECT_EQ(w->playStatus, 0) << w->wordID;
}

// The set shrinks to the objects there are: three finds fill it and pay 3 x 2 = 6 points.
TEST_F(PlayPremiumTest, ASceneOfThreeEndsItsSetOnceAllAreFound) {
  UseScene(3);
  Open("playPremium");
  for (int find = 1; find <= 3; ++find) {
    FindRight();
    FinishTurn();
  }
  EXPECT_TRUE(Visible("checkpoint"));
  EXPECT_EQ(TextOf("txtPoints"), "+6  points");
  EXPECT_EQ(StoredPremium(3, "playStatus"), 1);
}

TEST_F(PlayPremiumTest, ASceneWithoutObjectsGoesBack) {
  // No object can be asked for, so the game has to leave by itself.
  UseScene(0);
  Open("playPremium");
  EXPECT_TRUE(Requested("startPremium"));
}

// --- Markers on the composed pictures --------------------------------------------

// Every built-in object's target, placed by the game, covers the same pixels of
// the background as the object's marker in the composition data, and the pixels
// under it are mostly the object's own (the label map the composer wrote).
TEST_F(PlayPremiumTest, EveryTargetLandsOnItsObjectInTheComposedBackground) {
  GlobalsManager::premiumGroup = 1;
  Open("playPremium");
  engine::GameObject* card = engine::Find("wordCard");
  // A copy can be moved from object to object without disturbing the running turn. It must hang
  // under the card, because its anchored position counts from its parent.
  engine::GameObject* target = engine::Instantiate(*engine::Find("targetCorrect"), card);  // a target as the game makes it
  for (int background = 1; background <= 3; ++background) {
    std::ifstream in(std::string(MOTMOT_RESOURCES) + "/wordsPremium/composition/" + std::to_string(background) + ".json");
    ASSERT_TRUE(in) << "composition of background " << background;
    const nlohmann::json composition = nlohmann::json::parse(in);
    SDL_Surface* labels = IMG_Load((std::string(MOTMOT_RESOURCES) + "/wordsPremium/composition/" +
                                    std::to_string(background) + "-labels.png").c_str());
    ASSERT_NE(labels, nullptr);
    for (const auto& placed : composition["objects"]) {
      const int id = placed["id"];
      SCOPED_TRACE(id);
      WordPremium* word = nullptr;
      for (const auto& w : GlobalsManager::wordPremiumList)
        if (w->wordID == id) word = w.get();
      // A composition that names an object the catalogue lacks fails here, before the pointer is
      // used.
      ASSERT_NE(word, nullptr);
      target->rect.anchoredPosition = word->position;
      target->rect.localScale = word->scale;
      // The target's rectangle in picture pixels: the card spans the picture, y down.
      const engine::Rect r = target->WorldRect(), c = card->WorldRect();
      // World y grows upwards and picture y downwards, so the top edge is measured from the card's
      // upper edge. With a card at y 0 and 1440 high, a target at y 900 with height 100 has its
      // top at 1440 - 1000 = 440.
      const float left = r.x - c.x, top = c.y + c.h - (r.y + r.h);
      // Holds left, top, width and height, in picture pixels. Half a pixel of difference is
      // allowed for rounding.
      const auto box = placed["markerBox"];
      EXPECT_NEAR(left, box[0].get<float>(), 0.5f);
      EXPECT_NEAR(top, box[1].get<float>(), 0.5f);
      EXPECT_NEAR(r.w, box[2].get<float>(), 0.5f);
      EXPECT_NEAR(r.h, box[3].get<float>(), 0.5f);
      // The inner loop counts each pixel it visits in area and, in own, those that carry this
      // object's label. Pixels are read as single bytes, so the label picture has to have 8 bits
      // per pixel. Rows are stepped by pitch and not by width, because SDL may pad them.
      int own = 0, area = 0;
      for (int y = static_cast<int>(top); y < static_cast<int>(top + r.h); ++y)
        for (int x = static_cast<int>(left); x < static_cast<int>(left + r.w); ++x, ++area)
          own += static_cast<const Uint8*>(labels->pixels)[y * labels->pitch + x] == placed["label"].get<int>();
      // More than a quarter is enough, since an object seldom fills its rectangle: a target of 200
      // x 100 covers 20000 pixels and needs more than 5000 of its own.
      EXPECT_GT(own, area / 4) << "the object's own pixels under its target";
    }
    // IMG_Load hands the surface to its caller, so each round frees its own.
    SDL_FreeSurface(labels);
  }
}

}  // namespace
