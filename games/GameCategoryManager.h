// Controller of the game category list "gameCategory", for the game in
// `selectedGameType`: one panel per category with its icon, name, the words
// completed in that game and the next checkpoint, offering play, play again or
// download (through the AssetManager). Only the panels near the view are built.
#pragma once
#include <string>

#include "core/GlobalsManager.h"
#include "core/Screen.h"
#include "engine/ItemList.h"
#include "widgets/AssetManager.h"

class GameCategoryManager : public Screen {
 public:
  engine::GameObject* prefabPanelGame = nullptr;
  engine::GameObject* _prefabPanelGame = nullptr;
  engine::GameObject* prefabUnreachable = nullptr;  // the row saying more categories cannot be reached now
  engine::GameObject* panelContent = nullptr;
  AssetManager* assetManager = nullptr;
  engine::GameObject* appTitle = nullptr;
  engine::GameObject* panelList = nullptr;
  engine::GameObject* panelScroll = nullptr;

  void Game(int categoryID);
  void Download(int categoryID);
  // Reads the package index again when it could not be reached.
  void TryAgain();

 protected:
  std::string ScreenEvent() const override { return "sceneGameCategory"; }
  void OpenScreen() override;
  // Builds the list again when a package index arrives while it is shown, and the
  // panels that scrolled near the view.
  void UpdateScreen() override;
  // The back key closes the download pop-up (by building the list again) first.
  void OnBackKey() override;

 private:
  int builtAtIndex_ = 0;  // the package index generation the list was built from
  engine::ItemList* panels_ = nullptr;
  void BuildList();
  void FillPanel(engine::GameObject& panel, const Category& category);
  void ShowCheckpoint(engine::GameObject* label, int done, int total) const;
  void ChooseButtons(engine::GameObject* panel, const Category& category, int done, int total);
  void OfferPlay(engine::GameObject* panel, int categoryID, bool allDone, int total);
  void OfferDownload(engine::GameObject* panel, int categoryID);
};
