// The category chooser (see CategoryManager.h).
#include "learn/CategoryManager.h"

#include "core/CategoryList.h"
#include "core/Codes.h"
#include "engine/Engine.h"
#include "engine/Messages.h"

namespace {

// Builds a grid with one tile for each category that can be played now, followed by the tile for
// more categories. The section chosen earlier, read from GlobalsManager, decides the title, the
// scene a tile opens and the list the last tile leads to. A tap stores the category, and its
// package if one is loaded, in GlobalsManager before the next scene is loaded.
constexpr int kColumns = 4;
constexpr float kTileStepX = 520;
constexpr float kTileStepY = 560;

// N_ just marks the texts for translation; OpenScreen translates the result with Tr. An unknown
// section gives null, and the title then keeps the text it had.
const char* TitleOf(int section) {
  switch (section) {
    case Section::Learn: return engine::N_("Learn - Choose a category");
    case Section::Quiz: return engine::N_("Quiz game - Choose a category");
    case Section::Fall: return engine::N_("Catch game - Choose a category");
    case Section::Type: return engine::N_("Spelling - Choose a category");
    case Section::Listen: return engine::N_("Listening quiz - Choose a category");
    default: return nullptr;
  }
}

// The built-in categories and the downloaded ones whose package is loaded.
bool Playable(const Category& category) {
  if (category_list::OfferOf(category) != category_list::Offer::Start) return false;
  // A downloaded category passes without a look at its words; one of another status needs at least
  // one word.
  if (category.categoryStatus == CategoryStatus::Downloaded) return true;
  return GlobalsManager::GetCategoryWordsCount(category.categoryID) > 0;
}

// The game type of a game section, for the game category list.
int GameTypeOf(int section) {
  // 0 stands for a section that is no game, which OpenCategoryList takes as a reason to do
  // nothing.
  switch (section) {
    case Section::Quiz: return GameType::Quiz;
    case Section::Fall: return GameType::Fall;
    case Section::Type: return GameType::Type;
    case Section::Listen: return GameType::Listen;
    default: return 0;
  }
}

}  // namespace

void CategoryManager::OpenScreen() {
  if (const char* title = TitleOf(GlobalsManager::selectedSection)) SetText(txtTitle, engine::Tr(title));
  category_list::RecordLoadedPackages();
  int index = 0;
  for (const auto& category : GlobalsManager::categoryList)
    if (Playable(*category)) AddTile(index++, *category);
  // After the loop the index is the first free place. With 5 tiles it is 5: column 5 % 4 = 1 and
  // row 5 / 4 = 1, so the position is {520, -560}. The y value is negative because rows go
  // downwards.
  btnMoreCategories->rect.anchoredPosition = {kTileStepX * (index % kColumns), -kTileStepY * (index / kColumns)};
}

void CategoryManager::OpenSection(int categoryID) {
  GlobalsManager::selectedCategoryID = categoryID;
  // Without a loaded package for this category, currentAssetPackage keeps its earlier value.
  if (auto package = category_list::LoadedPackageOf(categoryID)) GlobalsManager::currentAssetPackage = package;
  const std::string scene = SectionScene(GlobalsManager::selectedSection);
  if (!scene.empty()) LoadScene(scene);
}

// Learn has a list of its own, while the games share one, so the game type is stored before that
// scene is loaded. Another section leaves the screen as it is.
void CategoryManager::OpenCategoryList() {
  if (GlobalsManager::selectedSection == Section::Learn) {
    LoadScene("learnCategory");
  } else if (const int gameType = GameTypeOf(GlobalsManager::selectedSection)) {
    GlobalsManager::selectedGameType = gameType;
    LoadScene("gameCategory");
  }
}

void CategoryManager::AddTile(int index, const Category& category) {
  engine::GameObject* tile = engine::Instantiate(*prefabCategory, panelCategories, false);
  tile->name = "prefabCategory" + std::to_string(category.categoryID);
  tile->rect.anchoredPosition = {kTileStepX * (index % kColumns), -kTileStepY * (index / kColumns)};
  SetText(tile->Part("txtCategoryName"), category.categoryName);
  category_list::ShowIcon(tile->Part("imgCategory"), category);
  // The tile carries the category id as its argument, so one handler serves every tile.
  SetOnlyAction(tile, "OpenSection", {category.categoryID});
}

// The names under Parts are the ones AddTile looks up on each tile, so a renamed part has to
// change in both places.
MOTMOT_REGISTER(CategoryManager) {
  Screen::Register<CategoryManager>("CategoryManager")
      .Handler("OpenSection", &CategoryManager::OpenSection)
      .Handler("OpenCategoryList", &CategoryManager::OpenCategoryList)
      .Field("prefabCategory", &CategoryManager::prefabCategory)
      .Parts("prefabCategory", {"txtCategoryName", "imgCategory"})
      .Object("txtTitle", &CategoryManager::txtTitle)
      .Object("panelCategories", &CategoryManager::panelCategories)
      .Object("btnMoreCategories", &CategoryManager::btnMoreCategories);
}
