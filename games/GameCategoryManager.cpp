// The game category list (see GameCategoryManager.h).
#include "games/GameCategoryManager.h"

#include "core/CategoryList.h"
#include "core/Codes.h"
#include "core/Packages.h"
#include "engine/Engine.h"
#include "engine/Messages.h"

namespace {

// What each game type shows and opens; a type without a row opens nothing.
struct GameRow {
  int gameType;
  const char* title;
  const char* scene;
  int section;
  // Words added to the completed count to name the next checkpoint; with the typing game's 1, a
  // player with 7 words done is shown 8.
  int checkpointStep;
};
constexpr GameRow kGames[] = {
    {GameType::Fall, engine::N_("Play - Falling Words"), "gameFall", Section::Fall, GlobalsManager::setCountFall},
    {GameType::Quiz, engine::N_("Play - Photo Quiz"), "gameQuiz", Section::Quiz, GlobalsManager::setCountQuiz},
    {GameType::Type, engine::N_("Play - Typing (Spelling)"), "gameType", Section::Type, 1},
    {GameType::Listen, engine::N_("Play - Listening Quiz"), "gameListen", Section::Listen, GlobalsManager::setCountQuiz},
};

// The row returned lives in the constant table, so the pointer stays good; for an unlisted type it
// is null, which callers test before use.
const GameRow* RowOf(int gameType) {
  for (const GameRow& row : kGames)
    if (row.gameType == gameType) return &row;
  return nullptr;
}

}  // namespace

void GameCategoryManager::OpenScreen() { BuildList(); }

void GameCategoryManager::BuildList() {
  // Remembers which index this list shows, so that UpdateScreen rebuilds only after a newer one
  // arrives and not on every frame.
  builtAtIndex_ = packages::IndexGeneration();
  category_list::RecordLoadedPackages();
  if (const GameRow* game = RowOf(GlobalsManager::selectedGameType)) SetText(appTitle, engine::Tr(game->title));
  // The list is kept because UpdateScreen refreshes it as the player scrolls. FillPanel can
  // therefore run long after this method returns, and it reads the word counts at that moment.
  panels_ = &category_list::ShowPanels(
      *panelList, *panelScroll, *prefabPanelGame, GlobalsManager::categoryList, "prefabPanelGame",
      [this](engine::GameObject& panel, const Category& category, int) { FillPanel(panel, category); });
  category_list::ShowUnreachableRow(*prefabUnreachable, *panelList,
                                    static_cast<int>(GlobalsManager::categoryList.size()));
}

void GameCategoryManager::TryAgain() { category_list::TryAgain(panelList); }

// Makes the category the current one, with its package when it has one, and plays it.
void GameCategoryManager::Game(int categoryID) {
  GlobalsManager::selectedCategoryID = categoryID;
  // A category with no loaded package leaves the current package as it was.
  if (auto package = category_list::LoadedPackageOf(categoryID)) GlobalsManager::currentAssetPackage = package;
  // The selections are written before the scene is loaded because the game reads them as it
  // starts: the falling-words game picks its set by selectedCategoryID.
  const GameRow* game = RowOf(GlobalsManager::selectedGameType);
  if (!game) return;
  GlobalsManager::selectedSection = game->section;
  LoadScene(game->scene);
}

void GameCategoryManager::Download(int categoryID) {
  panelContent->SetActive(false);
  assetManager->RetrieveAssets(categoryID, AssetManager::kGameCategoryList);
}

// In place, not by loading the scene again: a tap of this frame may already have
// chosen the next scene. Then the panels that scrolled near the view are built.
void GameCategoryManager::UpdateScreen() {
  if (category_list::IsBehindIndex(builtAtIndex_, panelContent)) BuildList();
  // BuildList sets this pointer, so OpenScreen has to run before the first update. After a rebuild
  // the refresh already works on the new list.
  panels_->Refresh();
}

void GameCategoryManager::OnBackKey() {
  if (engine::Find("prefabInfo"))
    LoadScene("gameCategory");
  else
    BackButton();
}

// One panel: name, completed count, bar, icon, checkpoint, then the action of its status.
void GameCategoryManager::FillPanel(engine::GameObject& panel, const Category& category) {
  // Holds the panel being filled and is overwritten by the next one, so button actions carry the
  // category id instead of relying on it.
  _prefabPanelGame = &panel;
  const int total = GlobalsManager::GetCategoryWordsCount(category.categoryID);
  const int done = GlobalsManager::GetGameWordsCount(GlobalsManager::selectedGameType, category.categoryID, 1);
  SetText(_prefabPanelGame->Part("txtGameWords"), category.categoryName);
  SetText(_prefabPanelGame->Part("txtGameWordsCount"), Ratio(done, total));
  FillBar(_prefabPanelGame->Part("gameProgressBar"), _prefabPanelGame->Part("gameEmptyBar"), done, total);
  category_list::ShowIcon(_prefabPanelGame->Part("iconGame"), category);
  // Must come before ChooseButtons: this turns the checkpoint label on for an unfinished category,
  // and OfferDownload then turns it off again.
  ShowCheckpoint(_prefabPanelGame->Part("txtGameCheckpoint"), done, total);
  ChooseButtons(_prefabPanelGame, category, done, total);
}

void GameCategoryManager::ShowCheckpoint(engine::GameObject* label, int done, int total) const {
  // Also hides the label for a category without words, where both counts are 0.
  label->SetActive(done != total);
  const GameRow* game = RowOf(GlobalsManager::selectedGameType);
  SetText(label, engine::Format(engine::Tr("Next checkpoint : {1}"), {std::to_string(done + (game ? game->checkpointStep : 0))}));
}

// Picks what the panel offers from the category's status. Exactly one case applies, and a category
// with nothing to offer loses its whole panel, not just its buttons.
void GameCategoryManager::ChooseButtons(engine::GameObject* panel, const Category& category, int done, int total) {
  const int id = category.categoryID;
  switch (category_list::OfferOf(category)) {
    case category_list::Offer::Nothing: panel->SetActive(false); break;
    case category_list::Offer::Download: OfferDownload(panel, id); break;
    case category_list::Offer::Start: OfferPlay(panel, id, done == total, total); break;
  }
}

// Play, or play again once every word is completed; a category without words offers nothing.
void GameCategoryManager::OfferPlay(engine::GameObject* panel, int categoryID, bool allDone, int total) {
  engine::GameObject* play = panel->Part("btnGame");
  engine::GameObject* again = panel->Part("btnGameRestart");
  panel->Part("btnDownload")->SetActive(false);
  // Tested before allDone is used: with no words, 0 of 0 counts as all done and would show the
  // play again button. The panel is itself a button, so it is disabled too.
  if (total == 0) {
    play->SetActive(false);
    again->SetActive(false);
    panel->GetComponent<engine::Button>()->interactable = false;
    return;
  }
  // Exactly one of the two buttons shows: 5 of 8 words done gives play, 8 of 8 gives play again.
  // Both lead to the same Game action.
  play->SetActive(!allDone);
  again->SetActive(allDone);
  SetOnlyAction(allDone ? again : play, "Game", {categoryID});
  // The panel repeats the action of its visible button, so a tap anywhere on it starts the game.
  SetOnlyAction(panel, "Game", {categoryID});
}

// Hides what belongs to playing, since the category has to be downloaded first, and binds both the
// button and the panel to Download.
void GameCategoryManager::OfferDownload(engine::GameObject* panel, int categoryID) {
  panel->Part("btnGame")->SetActive(false);
  panel->Part("btnGameRestart")->SetActive(false);
  panel->Part("txtGameCheckpoint")->SetActive(false);
  engine::GameObject* download = panel->Part("btnDownload");
  download->SetActive(true);
  SetOnlyAction(download, "Download", {categoryID});
  SetOnlyAction(panel, "Download", {categoryID});
}

// The action names given to SetOnlyAction above are matched to methods here, and the parts
// FillPanel and its helpers look up are listed here; renaming one means changing both places.
MOTMOT_REGISTER(GameCategoryManager) {
  Screen::Register<GameCategoryManager>("GameCategoryManager")
      .Handler("Game", &GameCategoryManager::Game)
      .Handler("Download", &GameCategoryManager::Download)
      .Handler("TryAgain", &GameCategoryManager::TryAgain)
      .Field("prefabUnreachable", &GameCategoryManager::prefabUnreachable)
      .Field("prefabPanelGame", &GameCategoryManager::prefabPanelGame)
      .Parts("prefabPanelGame", {"txtGameWords", "txtGameWordsCount", "gameProgressBar", "gameEmptyBar", "iconGame",
                                   "txtGameCheckpoint", "btnGame", "btnGameRestart", "btnDownload"})
      .Field("assetManager", &GameCategoryManager::assetManager)
      .Object("panelContent", &GameCategoryManager::panelContent)
      .Object("appTitle", &GameCategoryManager::appTitle)
      .Object("panelList", &GameCategoryManager::panelList)
      .Object("panelScroll", &GameCategoryManager::panelScroll);
}
