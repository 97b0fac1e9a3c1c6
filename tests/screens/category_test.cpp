// Screen tests of the category lists "learnCategory" and "gameCategory", their
// package retriever and its pop-up, and the category chooser "category".
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "ScreenTest.h"
#include "tests/ScratchFolder.h"
#include "core/Codes.h"
#include "core/Packages.h"
#include "engine/AssetPackage.h"
#include "engine/Download.h"
#include "tests/core/PackageFixture.h"

namespace fs = std::filesystem;

namespace {

// Drives the category lists, their download pop-up and the chooser through real scenes, with
// package sources and the data directory kept in a scratch folder. A test first shapes the shared
// category and word lists or publishes a source, then opens a scene, clicks by object name and
// reads back texts, visibility and the selection left in GlobalsManager. Package work runs on a
// worker and its results reach the screen only while frames run, so the waiting loops alternate
// frames with short sleeps. State in packages and GlobalsManager is global, hence the reset around
// each test and again inside loops that repeat a download scenario.
class CategoryListTest : public ScreenTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because it resets GlobalsManager and the engine; the category
    // state built below would otherwise be wiped again.
    ScreenTest::SetUp();
    packages::ResetForTests();
    ChooseFirstCategory(Section::Learn, "de");
  }
  void TearDown() override {
    // Packages and mounted resources are dropped before the base class resets the engine, so that
    // the next test starts with no package of this one.
    packages::ResetForTests();
    engine::Resources::UnmountAll();
    ScreenTest::TearDown();
  }

  // Adds downloadable categories (status 3) to the shared list, as a read index would.
  static void AddCategory(int id, const std::string& name, int status) {
    // The list holds shared pointers, and the new entry goes to its end. It gets no words here, so
    // a category added this way counts 0 words unless a package brings them.
    GlobalsManager::categoryList.push_back(std::make_shared<Category>(1, id, name, status, id));
  }

  // A package source with category 2 (two words) published, and the data directory.
  std::string PublishGoodSource() {
    // The same archive bytes go into the file and into the index entry, so the two agree. A test
    // that wants a mismatch overwrites c2.tgz after this call.
    const std::string archive = package_test::TarGz(package_test::GoodPackage(2));
    package_test::WriteFile(root_ / "source" / "c2.tgz", archive);
    package_test::WriteFile(root_ / "source" / "icon2.png", package_test::kPng);
    package_test::WriteFile(root_ / "source" / "index.json",
                            nlohmann::json{{"format", 1},
                                           {"categories", {package_test::IndexEntryJson(2, archive, "c2.tgz")}}}
                                .dump());
    return engine::FolderUrl(root_ / "source");
  }

  // A package folder of category `id` in the data directory, loaded as the engine would at start.
  void InstallByHand(int id) {
    // The source leads nowhere on purpose: the package can come only from the files written below,
    // not from a download.
    packages::Configure(root_ / "data", "file:///nowhere/");
    for (const auto& entry : package_test::GoodPackage(id))
      if (entry.kind == package_test::Entry::Kind::File)
        package_test::WriteFile(root_ / "data" / "packages" / ("category" + std::to_string(id)) / entry.path, entry.data);
    // Loading must follow the writing of the files, and the categories and vocabulary are built
    // again after it so that they take in the package's category and words.
    packages::LoadInstalled();
    GlobalsManager::InitCategory();
    GlobalsManager::InitVocabulary();
  }

  // Runs `wait 1` until the list has been loaded again (the retrieval runs on a worker).
  bool WaitForReload() {
    // The count is taken on entry, so call this right after the click that starts the retrieval. A
    // reload that happened earlier is not counted.
    const int loads = engine::Engine::Get().SceneLoadCount();
    for (int i = 0; i < 200; ++i) {
      Run("wait 1");
      if (engine::Engine::Get().SceneLoadCount() > loads) return true;
      // The pause gives the worker real time between frames. 200 rounds of 20 ms allow at least 4
      // seconds before the wait gives up and returns false.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  bool WaitForFailure() {
    // The Continue button is hidden while the retrieval is processing, so its appearance marks the
    // end of a failed one. False means that it did not show up within the 200 rounds.
    for (int i = 0; i < 200; ++i) {
      Run("wait 1");
      if (Visible("prefabInfo/panelInfo/btnContinue")) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  static engine::GameObject* Panel(const std::string& kind, int id) {
    // Panels are found by a name made of kind and id, such as "prefabPanelLearn2". The result is
    // null when the list has made no panel for that category, which the long list test relies on.
    return engine::Find("prefabPanel" + kind + std::to_string(id));
  }
  bool Shown(const std::string& kind, int id, const std::string& part) {
    // False covers both a missing panel and a part that is hidden itself or sits under a hidden
    // parent, since Visible asks for activity in the whole hierarchy.
    return Visible("prefabPanel" + kind + std::to_string(id) + "/" + part);
  }
  std::vector<std::string> Actions(const std::string& path) {
    return engine::Find(path)->GetComponent<engine::Button>()->ActionLabels();
  }

  // Must stay declared before root_, which is initialised from its path; members are initialised
  // in the order of declaration.
  ScratchFolder scratch_{"motmot-category-test"};
  fs::path root_ = scratch_.path();
};

// The three categories cover the three looks of a row: 1 can be learnt, 2 waits for its download
// and 3 is not offered but still keeps its place in the list.
TEST_F(CategoryListTest, ThreeCategoriesSitAt200_550And900InAList1400High) {
  AddCategory(2, "Fruit", 3);
  AddCategory(3, "Body", 2);
  // Screen events are logged only with the cloud switch on, so the last expectation of this test
  // depends on it.
  GlobalsManager::useCloudServices = true;
  Open("learnCategory");

  for (int id : {1, 2, 3}) {
    ASSERT_NE(Panel("Learn", id), nullptr) << id;
    EXPECT_EQ(Panel("Learn", id)->parent()->name, "panelList");
    // Rows are 350 apart, counted downwards: id 1 gives 150 - 350 = -200, id 2 gives -550 and id 3
    // gives -900.
    EXPECT_EQ(Panel("Learn", id)->rect.anchoredPosition, (engine::Vec2{0, 150.f - 350.f * id})) << id;
  }
  // The height is one row more than there are categories: (3 + 1) * 350 = 1400.
  EXPECT_EQ(engine::Find("panelList")->rect.sizeDelta, (engine::Vec2{0, 1400}));
  EXPECT_EQ(engine::Find("panelScroll")->GetComponent<engine::ScrollRect>()->normalizedPosition().y, 1);
  EXPECT_EQ(TextOf("prefabPanelLearn1/txtWordCards"), "Animals");
  EXPECT_EQ(TextOf("prefabPanelLearn1/txtLearnWordsCount"), "0 / 100");
  // A built-in category's icon is named by its resource path; icons and images that come from a
  // package are checked through sprite.file instead.
  EXPECT_EQ(engine::Find("prefabPanelLearn1/iconLearn")->GetComponent<engine::Image>()->sprite.path, "words/category/1");
  EXPECT_TRUE(Shown("Learn", 1, "btnLearn"));
  EXPECT_FALSE(Shown("Learn", 1, "btnLearnRestart"));
  EXPECT_FALSE(Shown("Learn", 1, "btnDownload"));
  EXPECT_TRUE(Shown("Learn", 2, "btnDownload"));
  EXPECT_FALSE(Shown("Learn", 2, "btnLearn"));
  EXPECT_EQ(Actions("prefabPanelLearn2"), std::vector<std::string>{"LearnCategoryManager.Download(2)"});
  EXPECT_FALSE(Panel("Learn", 3)->activeSelf()) << "status 2 is not offered";
  EXPECT_TRUE(Logged("event sceneLearnCategory"));
}

// Forty categories of every kind (not offered, to download, without words): only
// the panels near the view are made, and after a scroll to the end and back a
// panel filled again for another category shows what the first one made did.
TEST_F(CategoryListTest, ALongListMakesPanelsNearTheViewOnlyAndFillsThemAgainFaithfully) {
  // The remainder of id by 3 picks the status: 39 gives 0 and is not offered, 40 gives 1 and is
  // downloadable, 2 gives 2 and has status 1 without words. The checks on panels 39 and 40 below
  // rest on this.
  const int statuses[] = {CategoryStatus::NotOffered, CategoryStatus::Downloadable, 1};
  for (int id = 2; id <= 40; ++id) AddCategory(id, "Category " + std::to_string(id), statuses[id % 3]);
  GlobalsManager::selectedGameType = GameType::Quiz;
  for (const std::string kind : {"Learn", "Game"}) {
    SCOPED_TRACE(kind);
    Open(kind == "Learn" ? "learnCategory" : "gameCategory");
    engine::GameObject* list = engine::Find("panelList");
    auto* scroll = engine::Find("panelScroll")->GetComponent<engine::ScrollRect>();
    // The bound lies far below the 40 categories, so it fails if the list makes a panel for each
    // of them. The height on the next line must still count them all, or the scroll range would be
    // too short.
    EXPECT_LT(list->children().size(), 15u);
    EXPECT_EQ(list->rect.sizeDelta, (engine::Vec2{0, 41 * 350}));
    // Keeps a full dump of each named panel as first made, to compare after the panels have served
    // other categories. Children without a name are skipped, as they could not be found again by
    // name.
    std::map<std::string, std::vector<nlohmann::json>> firstMade;
    for (const auto& panel : list->children())
      if (!panel->name.empty()) firstMade[panel->name] = ScriptDriver::Dump(panel.get());

    // Position 0 is the end of the list and 1 its start, the value a freshly opened list has.
    scroll->SetVerticalNormalizedPosition(0);
    // The frame lets the list react to the new scroll position and fill panels for the categories
    // now in view.
    Run("frames 1");
    ASSERT_NE(Panel(kind, 40), nullptr);
    EXPECT_EQ(Panel(kind, 40)->rect.anchoredPosition, (engine::Vec2{0, 150.f - 350.f * 40}));
    EXPECT_EQ(TextOf("prefabPanel" + kind + "40/txt" + (kind == "Learn" ? "WordCards" : "GameWords")), "Category 40");
    EXPECT_TRUE(Shown(kind, 40, "btnDownload"));
    EXPECT_FALSE(Panel(kind, 39)->activeSelf()) << "status 2 is not offered";
    // Category 1 is now far out of view, so no panel may carry its name any more. That shows that
    // panels are reused or removed, not just added.
    EXPECT_EQ(Panel(kind, 1), nullptr);

    scroll->SetVerticalNormalizedPosition(1);
    Run("frames 1");
    // Comparing whole dumps catches anything left over from another category, such as a button
    // still hidden or an old text, without naming each part here.
    for (const auto& [name, dump] : firstMade) EXPECT_EQ(ScriptDriver::Dump(engine::Find(name)), dump) << name;
  }
}

TEST_F(CategoryListTest, AllWordsLearntOffersLearnAgainAndThePanelLearnsToo) {
  // With every word learnt the row switches from Learn to Learn again, and the progress bar
  // becomes as wide as the empty bar behind it.
  for (auto& word : GlobalsManager::wordList) word->learnStatus = 1;
  Open("learnCategory");
  EXPECT_FALSE(Shown("Learn", 1, "btnLearn"));
  EXPECT_TRUE(Shown("Learn", 1, "btnLearnRestart"));
  EXPECT_EQ(Actions("prefabPanelLearn1/btnLearnRestart"), std::vector<std::string>{"LearnCategoryManager.Learn(1)"});
  EXPECT_FLOAT_EQ(Width("prefabPanelLearn1/learnEmptyBar/learnProgressBar"), Width("prefabPanelLearn1/learnEmptyBar"));
  // The set-up has already selected category 1. Clearing it makes the check after the click prove
  // that the click itself selects the category.
  GlobalsManager::selectedCategoryID = 0;
  Run("click prefabPanelLearn1");
  EXPECT_EQ(Scene(), "learn");
  EXPECT_EQ(GlobalsManager::selectedCategoryID, 1);
}

TEST_F(CategoryListTest, ADownloadedCategoryOffersLearnOnlyWithItsPackageLoaded) {
  // Status 4 stands for a downloaded category, but no package is loaded yet. The row must go by
  // the package and offer the download again.
  AddCategory(2, "Things", 4);
  Open("learnCategory");
  EXPECT_TRUE(Shown("Learn", 2, "btnDownload")) << "status 4 without its package";
  EXPECT_FALSE(Shown("Learn", 2, "btnLearn"));

  InstallByHand(2);
  // The scene is opened again because the rows of the first list were built before the package was
  // loaded.
  Open("learnCategory");
  EXPECT_FALSE(Shown("Learn", 2, "btnDownload"));
  EXPECT_TRUE(Shown("Learn", 2, "btnLearn"));
  EXPECT_EQ(TextOf("prefabPanelLearn2/txtLearnWordsCount"), "0 / 2");
  Run("click prefabPanelLearn2/btnLearn");
  EXPECT_EQ(Scene(), "learn");
  // An ASSERT, not an EXPECT, since the next line dereferences the pointer.
  ASSERT_NE(GlobalsManager::currentAssetPackage, nullptr);
  EXPECT_EQ(GlobalsManager::currentAssetPackage->name(), "category2");
  EXPECT_EQ(TextOf("txtWord"), "la chose 2001");
  // The image must come from the package folder in the data directory, not from the app's own
  // resources.
  EXPECT_EQ(engine::Find("imgWord")->GetComponent<engine::Image>()->sprite.file,
            (root_ / "data" / "packages" / "category2" / "images" / "2001.png").string());
}

TEST_F(CategoryListTest, ACategoryWithoutWordsShowsAnEmptyBarAndCannotStart) {
  // Status 1 without words is the edge case of the progress bar: 0 of 0 must give width 0, not the
  // result of a division by zero.
  AddCategory(7, "Empty", 1);
  Open("learnCategory");
  EXPECT_EQ(TextOf("prefabPanelLearn7/txtLearnWordsCount"), "0 / 0");
  EXPECT_EQ(Width("prefabPanelLearn7/learnEmptyBar/learnProgressBar"), 0);
  EXPECT_FALSE(Shown("Learn", 7, "btnLearn"));
  EXPECT_FALSE(Shown("Learn", 7, "btnLearnRestart"));
  // The panel itself is a button too, so hiding Learn and Learn again is not enough to keep an
  // empty category from starting.
  EXPECT_FALSE(Panel("Learn", 7)->GetComponent<engine::Button>()->interactable);
}

TEST_F(CategoryListTest, TheBackKeyClosesThePopUpByReloadingTheListAndThenLeaves) {
  AddCategory(2, "Things", 3);
  packages::Configure(root_ / "data", "http://127.0.0.1:9/");
  Open("learnCategory");
  Run("click prefabPanelLearn2/btnDownload");
  // The pop-up takes the place of the list: panelContent is hidden while prefabInfo is shown, and
  // the reload after the back key brings it back.
  EXPECT_FALSE(Visible("panelContent"));
  EXPECT_TRUE(Visible("prefabInfo"));
  EXPECT_EQ(engine::Find("prefabInfo")->parent()->name, "panelContainer");
  EXPECT_EQ(engine::Find("prefabInfo")->rect.anchoredPosition, (engine::Vec2{0, -1300}));
  EXPECT_EQ(TextOf("txtMessage"), "Processing.. Please wait");
  EXPECT_FALSE(Visible("prefabInfo/panelInfo/btnContinue"));
  // The first back only closes the pop-up, and the scene stays learnCategory. The second, with no
  // pop-up open, goes to the start screen.
  Run("back");
  EXPECT_EQ(Scene(), "learnCategory");
  EXPECT_EQ(engine::Find("prefabInfo"), nullptr);
  EXPECT_TRUE(Visible("panelContent"));
  Run("back");
  EXPECT_EQ(Scene(), "start");
}

TEST_F(CategoryListTest, ARetrievalFromTheListInstallsTheCategoryAndTheListOffersLearn) {
  packages::Configure(root_ / "data", PublishGoodSource());
  packages::RefreshIndex();
  // The index is read in the background and taken over in a frame, so frames must run until
  // CurrentIndex returns one.
  for (int i = 0; i < 200 && !packages::CurrentIndex(); ++i) {
    Run("frames 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Category 2 was not added by hand: status 3 shows that the index brought it. The list is opened
  // only afterwards, so its row is there from the start.
  ASSERT_EQ(GlobalsManager::GetCategoryStatus(2), 3);
  Open("learnCategory");
  // The click goes to the panel, not to btnDownload, which checks that the whole row starts the
  // retrieval.
  Run("click prefabPanelLearn2");
  ASSERT_TRUE(WaitForReload());
  EXPECT_EQ(Scene(), "learnCategory");
  EXPECT_EQ(GlobalsManager::GetCategoryStatus(2), 4);
  EXPECT_TRUE(Shown("Learn", 2, "btnLearn"));
  EXPECT_EQ(TextOf("prefabPanelLearn2/txtLearnWordsCount"), "0 / 2");
  // The icon is read from its own folder beside the packages, not from inside the category's
  // package.
  EXPECT_EQ(engine::Find("prefabPanelLearn2/iconLearn")->GetComponent<engine::Image>()->sprite.file,
            (root_ / "data" / "package-icons" / "2.png").string());
}

TEST_F(CategoryListTest, AListShownBeforeTheIndexArrivesOffersItsCategoriesOnceItDoes) {
  GlobalsManager::selectedGameType = GameType::Quiz;
  for (const char* list : {"learnCategory", "gameCategory"}) {
    // Each pass needs a source whose index has not been read; without the reset the second list
    // would start with the index of the first.
    packages::ResetForTests();
    packages::Configure(root_ / "data", PublishGoodSource());
    // Category 2 joins the list only from an index.
    std::erase_if(GlobalsManager::categoryList, [](const auto& category) { return category->categoryID == 2; });
    Open(list);
    const std::string kind = list == std::string("learnCategory") ? "Learn" : "Game";
    // Checked before the refresh, so that the button found later can only come from the index.
    ASSERT_FALSE(Shown(kind, 2, "btnDownload")) << list;
    packages::RefreshIndex();
    for (int i = 0; i < 200 && !Shown(kind, 2, "btnDownload"); ++i) {
      Run("frames 1");
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(Shown(kind, 2, "btnDownload")) << list << ": the list was not built again with the index's category";
    // The list is built again in place; the player must not be sent to another screen by it.
    EXPECT_EQ(Scene(), list);
  }
}

// The list built again when the index arrives does not swallow a tap of that frame:
// the tap on Learn or Play still opens its screen.
TEST_F(CategoryListTest, ATapInTheFrameThePackageIndexArrivesIsNotLost) {
  GlobalsManager::selectedGameType = GameType::Quiz;
  const std::pair<const char*, const char*> taps[] = {{"learnCategory", "prefabPanelLearn1/btnLearn"},
                                                      {"gameCategory", "prefabPanelGame1/btnGame"}};
  const std::map<std::string, std::string> opens = {{"learnCategory", "learn"}, {"gameCategory", "gameQuiz"}};
  for (const auto& [list, button] : taps) {
    packages::ResetForTests();
    packages::Configure(root_ / "data", PublishGoodSource());
    Open(list);
    packages::RefreshIndex();
    // Only sleeps, without running a frame: the worker finishes, but its result stays queued.
    // Running frames here would deliver the index too early and the tap would no longer fall into
    // the same frame.
    for (int i = 0; i < 500 && packages::BackgroundWorkPending(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(engine::Engine::Get().HasPendingWork()) << "the index waits for the next frame";
    // The click command runs the frame in which the queued index is delivered, so the tap and the
    // rebuilding of the list meet.
    Run(std::string("click ") + button);
    EXPECT_EQ(Scene(), opens.at(list)) << list;
    EXPECT_EQ(GlobalsManager::GetCategoryStatus(2), 3) << "the index arrived in that frame";
  }
}

TEST_F(CategoryListTest, AFailedRetrievalSaysWhyKeepsEverythingAndGoesBackOnContinue) {
  const std::string source = PublishGoodSource();
  // Overwritten after the index was written, so the index still describes the good archive and the
  // downloaded file does not match it.
  package_test::WriteFile(root_ / "source" / "c2.tgz", "not the archive the index describes");
  packages::Configure(root_ / "data", source);
  AddCategory(2, "Things", 3);
  GlobalsManager::SaveCategoryValuesJSON();
  engine::Prefs().Commit();
  // The stored preferences are committed and dumped before the attempt. The same dump afterwards
  // shows that the failure changed no saved value.
  const std::string stored = engine::Prefs().Dump().dump();
  GlobalsManager::selectedGameType = GameType::Quiz;
  Open("gameCategory");
  Run("click prefabPanelGame2/btnDownload");
  ASSERT_TRUE(WaitForFailure());
  EXPECT_NE(TextOf("txtMessage").find("The download failed."), std::string::npos);
  EXPECT_NE(TextOf("txtMessage").find("incomplete"), std::string::npos) << TextOf("txtMessage");
  Run("click btnContinue");
  EXPECT_EQ(Scene(), "gameCategory");
  EXPECT_TRUE(Shown("Game", 2, "btnDownload"));
  EXPECT_EQ(engine::Prefs().Dump().dump(), stored);
  // A failed retrieval must leave no package folder behind, as a later start could otherwise load
  // it.
  EXPECT_FALSE(fs::exists(root_ / "data" / "packages" / "category2"));
}

TEST_F(CategoryListTest, TheGameListIsTitledPerGameWithItsNextCheckpoint) {
  // The first 20 words are done in the quiz and in typing, none in the falling game. That gives
  // each game its own checkpoint below: 20 done lead to 25 in the quiz and to 21 in typing, 0 done
  // lead to 5 in the falling game.
  for (int id = 1; id <= 20; ++id) {
    GlobalsManager::wordList[id - 1]->quizStatus = 1;
    GlobalsManager::wordList[id - 1]->typeStatus = 1;
  }
  struct Row {
    int gameType;
    const char* title;
    const char* checkpoint;
    const char* scene;
  };
  for (const Row& row : {Row{GameType::Quiz, "Play - Photo Quiz", "Next checkpoint : 25", "gameQuiz"},
                         Row{GameType::Type, "Play - Typing (Spelling)", "Next checkpoint : 21", "gameType"},
                         Row{GameType::Fall, "Play - Falling Words", "Next checkpoint : 5", "gameFall"}}) {
    SCOPED_TRACE(row.title);
    GlobalsManager::selectedGameType = row.gameType;
    Open("gameCategory");
    EXPECT_EQ(TextOf("appTitle"), row.title);
    EXPECT_EQ(TextOf("prefabPanelGame1/txtGameCheckpoint"), row.checkpoint);
    EXPECT_TRUE(Shown("Game", 1, "btnGame"));
    EXPECT_FALSE(Shown("Game", 1, "btnGameRestart"));
    EXPECT_EQ(Actions("prefabPanelGame1"), std::vector<std::string>{"GameCategoryManager.Game(1)"});
    Run("click prefabPanelGame1/btnGame");
    // Requested also accepts a scene that was asked for since Open, so the game need not be the
    // active scene at this point.
    EXPECT_TRUE(Requested(row.scene));
  }
  // The last row was the falling game, while the set-up had selected Learn; the value can only
  // come from starting the game.
  EXPECT_EQ(GlobalsManager::selectedSection, Section::Fall) << "the game's own section, for its result screen";
}

TEST_F(CategoryListTest, AGameCompletedInEveryWordOffersPlayAgainWithoutACheckpoint) {
  // All 100 words done leave no next checkpoint, so its text is hidden instead of showing a number
  // beyond the total.
  for (auto& word : GlobalsManager::wordList) word->fallStatus = 1;
  GlobalsManager::selectedGameType = GameType::Fall;
  Open("gameCategory");
  EXPECT_EQ(TextOf("prefabPanelGame1/txtGameWordsCount"), "100 / 100");
  EXPECT_FALSE(Shown("Game", 1, "btnGame"));
  EXPECT_TRUE(Shown("Game", 1, "btnGameRestart"));
  EXPECT_FALSE(Shown("Game", 1, "txtGameCheckpoint"));
  Run("click prefabPanelGame1");
  EXPECT_TRUE(Requested("gameFall"));
}

TEST_F(CategoryListTest, AnUnknownGameTypeKeepsTheTitleAndOpensNothing) {
  // 0 matches none of the game types. The title, count and checkpoint keep neutral values, and the
  // button must not open a scene by default.
  GlobalsManager::selectedGameType = 0;
  Open("gameCategory");
  EXPECT_EQ(TextOf("appTitle"), "Play - Choose a category");
  EXPECT_EQ(TextOf("prefabPanelGame1/txtGameWordsCount"), "0 / 100");
  EXPECT_EQ(TextOf("prefabPanelGame1/txtGameCheckpoint"), "Next checkpoint : 0");
  Run("click prefabPanelGame1/btnGame");
  // Counts requests since Open, so opening the list itself does not disturb the check.
  EXPECT_FALSE(AnySceneRequested());
}

TEST_F(CategoryListTest, TheStartScreensRowsOpenTheChooserAndItsRestartButtonsTheLists) {
  Open("start");
  Run("click rowQuiz");
  EXPECT_EQ(Scene(), "category");
  // The set-up selected Learn, so the row itself must have set the section that gives the chooser
  // its title.
  EXPECT_EQ(GlobalsManager::selectedSection, Section::Quiz);
  EXPECT_EQ(TextOf("txtTitle"), "Quiz game - Choose a category");
  Run("back");
  Run("click btnTypeRestart");
  EXPECT_EQ(Scene(), "gameCategory");
  EXPECT_EQ(TextOf("appTitle"), "Play - Typing (Spelling)");
  Run("back");
  Run("click btnLearnRestart");
  EXPECT_EQ(Scene(), "learnCategory");
}

TEST_F(CategoryListTest, TheChooserIsTitledPerSectionAndOffersThePlayableCategories) {
  // Category 2 has its package installed and is playable; category 3 is only downloadable and must
  // be left out of the chooser.
  InstallByHand(2);
  AddCategory(3, "Later", 3);
  struct Row {
    int section;
    const char* title;
    const char* scene;
  };
  for (const Row& row : {Row{Section::Learn, "Learn - Choose a category", "learn"},
                         Row{Section::Quiz, "Quiz game - Choose a category", "gameQuiz"},
                         Row{Section::Fall, "Catch game - Choose a category", "gameFall"},
                         Row{Section::Type, "Spelling - Choose a category", "gameType"}}) {
    SCOPED_TRACE(row.title);
    GlobalsManager::selectedSection = row.section;
    Open("category");
    EXPECT_EQ(TextOf("txtTitle"), row.title);
    EXPECT_TRUE(Visible("prefabCategory1"));
    EXPECT_TRUE(Visible("prefabCategory2"));
    EXPECT_EQ(engine::Find("prefabCategory3"), nullptr) << "not fetched yet";
    EXPECT_EQ(TextOf("prefabCategory2/txtCategoryName"), "Things");
    Run("click prefabCategory2");
    EXPECT_TRUE(Requested(row.scene));
    EXPECT_EQ(GlobalsManager::selectedCategoryID, 2);
  }
  // From the chooser, More categories leads to the list that fits the section: Type opens the game
  // list with the typing game selected. Back then goes to the start screen, not to the chooser.
  GlobalsManager::selectedSection = Section::Type;
  Open("category");
  Run("click btnMoreCategories");
  EXPECT_EQ(Scene(), "gameCategory");
  EXPECT_EQ(GlobalsManager::selectedGameType, GameType::Type);
  Run("back");
  EXPECT_EQ(Scene(), "start");
}

}  // namespace

// A source that cannot be reached is said at the end of both lists, with a button
// that reads the index again: once the source answers, its categories are offered
// and the row is gone.
TEST_F(CategoryListTest, AnUnreachableSourceIsSaidAndTryAgainOffersItsCategoriesOnceItAnswers) {
  GlobalsManager::selectedGameType = GameType::Quiz;
  for (const char* list : {"learnCategory", "gameCategory"}) {
    SCOPED_TRACE(list);
    const std::string kind = list == std::string("learnCategory") ? "Learn" : "Game";
    packages::ResetForTests();
    // The first pass leaves category 2 in the shared list. It is removed so that the second list,
    // too, can get it only from the index.
    std::erase_if(GlobalsManager::categoryList, [](const auto& category) { return category->categoryID == 2; });
    packages::Configure(root_ / "data", "file:///nowhere/");
    Open(list);
    EXPECT_EQ(engine::Find("prefabUnreachable"), nullptr) << "nothing is said before the source was asked";
    packages::RefreshIndex();
    for (int i = 0; i < 200 && !engine::Find("prefabUnreachable"); ++i) {
      Run("frames 1");
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(Visible("prefabUnreachable"));
    EXPECT_EQ(TextOf("txtUnreachable"), "More categories can't be reached right now.");

    // The source is exchanged while the list is open; the button must use the new one without the
    // scene being opened again by the test.
    packages::Configure(root_ / "data", PublishGoodSource());
    Run("click btnTryAgain");
    // The button is disabled while the index is being read, so a second tap cannot start another
    // reading.
    EXPECT_FALSE(engine::Find("btnTryAgain")->GetComponent<engine::Button>()->interactable);
    for (int i = 0; i < 200 && !Shown(kind, 2, "btnDownload"); ++i) {
      Run("frames 1");
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(Shown(kind, 2, "btnDownload"));
    EXPECT_EQ(engine::Find("prefabUnreachable"), nullptr);
    EXPECT_EQ(Scene(), list);
  }
}
