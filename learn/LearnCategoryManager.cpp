// The learn category list (see LearnCategoryManager.h).
#include "learn/LearnCategoryManager.h"

#include "core/Codes.h"
#include "engine/Engine.h"
#include "core/CategoryList.h"
#include "core/Packages.h"

// Shows the categories to learn as a list of panels and keeps it up to date while it is open.
// BuildList makes the list and hands FillPanel over as a callback; FillPanel writes a panel's
// texts and bar and lets ChooseButtons set the one action it offers. UpdateScreen rebuilds the
// list when the package index has moved on and otherwise just refreshes the panels, so OpenScreen
// has to run first to set panels_. Taps end in Learn, which loads the learn scene, or in Download.
void LearnCategoryManager::OpenScreen() { BuildList(); }

void LearnCategoryManager::BuildList() {
  // Notes which index the list is made from; UpdateScreen compares this number to see whether the
  // list is out of date.
  builtAtIndex_ = packages::IndexGeneration();
  category_list::RecordLoadedPackages();
  // The returned list is kept for Refresh in UpdateScreen. The callback captures this screen and
  // can run later, when a panel comes near the view, so it reads the learnt counts at that moment.
  panels_ = &category_list::ShowPanels(
      *panelList, *panelScroll, *prefabPanelLearn, GlobalsManager::categoryList, "prefabPanelLearn",
      [this](engine::GameObject& panel, const Category& category, int) { FillPanel(panel, category); });
  category_list::ShowUnreachableRow(*prefabUnreachable, *panelList,
                                    static_cast<int>(GlobalsManager::categoryList.size()));
}

void LearnCategoryManager::TryAgain() { category_list::TryAgain(panelList); }

// Makes the category the current one, with its package when it has one, and learns it.
void LearnCategoryManager::Learn(int categoryID) {
  // The choice is stored before the scene is loaded. Without a loaded package, currentAssetPackage
  // stays as it was.
  GlobalsManager::selectedCategoryID = categoryID;
  GlobalsManager::selectedSection = Section::Learn;
  if (auto package = category_list::LoadedPackageOf(categoryID)) GlobalsManager::currentAssetPackage = package;
  LoadScene("learn");
}

void LearnCategoryManager::Download(int categoryID) {
  // The list is hidden before the download is requested, so no second category can be tapped
  // meanwhile.
  panelContent->SetActive(false);
  assetManager->RetrieveAssets(categoryID, AssetManager::kLearnCategoryList);
}

// In place, not by loading the scene again: a tap of this frame may already have
// chosen the next scene. Then the panels that scrolled near the view are built.
void LearnCategoryManager::UpdateScreen() {
  // The rebuild comes before Refresh because it replaces panels_, and Refresh should work on the
  // new list.
  if (category_list::IsBehindIndex(builtAtIndex_, panelContent)) BuildList();
  panels_->Refresh();
}

void LearnCategoryManager::OnBackKey() {
  // An object named "prefabInfo" means the pop-up is open. Loading this same scene again removes
  // it and brings the list back; otherwise the key leaves the screen.
  if (engine::Find("prefabInfo"))
    LoadScene("learnCategory");
  else
    BackButton();
}

// One panel: name, learnt count, bar, icon, then the action of its status.
void LearnCategoryManager::FillPanel(engine::GameObject& panel, const Category& category) {
  _prefabPanelLearn = &panel;
  // Both counts are taken once and passed on, so the text, the bar and the buttons of a panel
  // agree.
  const int total = GlobalsManager::GetCategoryWordsCount(category.categoryID);
  const int learnt = GlobalsManager::GetLearntWordsCount(category.categoryID);
  SetText(_prefabPanelLearn->Part("txtWordCards"), category.categoryName);
  SetText(_prefabPanelLearn->Part("txtLearnWordsCount"), Ratio(learnt, total));
  FillBar(_prefabPanelLearn->Part("learnProgressBar"), _prefabPanelLearn->Part("learnEmptyBar"), learnt, total);
  category_list::ShowIcon(_prefabPanelLearn->Part("iconLearn"), category);
  ChooseButtons(_prefabPanelLearn, category, learnt, total);
}

// Each offer sets up the panel in full, as its buttons may start in any state. For a category
// without words learnt == total is true as 0 == 0, which is why the total is passed on as well.
void LearnCategoryManager::ChooseButtons(engine::GameObject* panel, const Category& category, int learnt, int total) {
  const int id = category.categoryID;
  switch (category_list::OfferOf(category)) {
    case category_list::Offer::Nothing: panel->SetActive(false); break;
    case category_list::Offer::Download: OfferDownload(panel, id); break;
    case category_list::Offer::Start: OfferLearn(panel, id, learnt == total, total); break;
  }
}

// Learn, or learn again once every word is learnt; a category without words offers nothing.
void LearnCategoryManager::OfferLearn(engine::GameObject* panel, int categoryID, bool allLearnt, int total) {
  engine::GameObject* learn = panel->Part("btnLearn");
  engine::GameObject* again = panel->Part("btnLearnRestart");
  panel->Part("btnDownload")->SetActive(false);
  // Handled before allLearnt is looked at, since that would be true here and show the button for
  // learning again. The panel itself is locked too, because it is a button of its own.
  if (total == 0) {
    learn->SetActive(false);
    again->SetActive(false);
    panel->GetComponent<engine::Button>()->interactable = false;
    return;
  }
  // Exactly one of the two is visible: 11 of 12 words learnt shows btnLearn, 12 of 12 shows
  // btnLearnRestart.
  learn->SetActive(!allLearnt);
  again->SetActive(allLearnt);
  SetOnlyAction(allLearnt ? again : learn, "Learn", {categoryID});
  // The whole panel does the same as its visible button, so a tap beside the button works too.
  SetOnlyAction(panel, "Learn", {categoryID});
}

// The counterpart of OfferLearn: both learn buttons are hidden, and the button and the panel start
// the same download.
void LearnCategoryManager::OfferDownload(engine::GameObject* panel, int categoryID) {
  panel->Part("btnLearn")->SetActive(false);
  panel->Part("btnLearnRestart")->SetActive(false);
  engine::GameObject* download = panel->Part("btnDownload");
  download->SetActive(true);
  SetOnlyAction(download, "Download", {categoryID});
  SetOnlyAction(panel, "Download", {categoryID});
}

// The strings "Learn" and "Download" are used by the panels' actions, and the part names by
// FillPanel and the two Offer methods, so they have to change together.
MOTMOT_REGISTER(LearnCategoryManager) {
  Screen::Register<LearnCategoryManager>("LearnCategoryManager")
      .Handler("Learn", &LearnCategoryManager::Learn)
      .Handler("Download", &LearnCategoryManager::Download)
      .Handler("TryAgain", &LearnCategoryManager::TryAgain)
      .Field("prefabUnreachable", &LearnCategoryManager::prefabUnreachable)
      .Field("prefabPanelLearn", &LearnCategoryManager::prefabPanelLearn)
      .Parts("prefabPanelLearn", {"txtWordCards", "txtLearnWordsCount", "learnProgressBar", "learnEmptyBar",
                                    "iconLearn", "btnLearn", "btnLearnRestart", "btnDownload"})
      .Field("assetManager", &LearnCategoryManager::assetManager)
      .Object("panelContent", &LearnCategoryManager::panelContent)
      .Object("panelList", &LearnCategoryManager::panelList)
      .Object("panelScroll", &LearnCategoryManager::panelScroll);
}
