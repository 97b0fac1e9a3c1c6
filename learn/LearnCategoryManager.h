// Controller of the learn category list "learnCategory": one panel per category
// of the shared list, with its icon, name and learnt count, offering the one action
// its status allows: learn, learn again, or download (through the AssetManager).
// Only the panels near the view are built, so a long list costs what a short one does.
#pragma once
#include <string>

#include "core/GlobalsManager.h"
#include "core/Screen.h"
#include "engine/ItemList.h"
#include "widgets/AssetManager.h"

class LearnCategoryManager : public Screen {
 public:
  engine::GameObject* prefabPanelLearn = nullptr;
  engine::GameObject* _prefabPanelLearn = nullptr;
  engine::GameObject* prefabUnreachable = nullptr;  // the row saying more categories cannot be reached now
  AssetManager* assetManager = nullptr;
  engine::GameObject* panelContent = nullptr;
  engine::GameObject* panelList = nullptr;
  engine::GameObject* panelScroll = nullptr;

  void Learn(int categoryID);
  void Download(int categoryID);
  // Reads the package index again when it could not be reached.
  void TryAgain();

 protected:
  std::string ScreenEvent() const override { return "sceneLearnCategory"; }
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
  void ChooseButtons(engine::GameObject* panel, const Category& category, int learnt, int total);
  void OfferLearn(engine::GameObject* panel, int categoryID, bool allLearnt, int total);
  void OfferDownload(engine::GameObject* panel, int categoryID);
};
