// Shared pieces of the two category lists (see CategoryList.h).
#include "core/CategoryList.h"

#include "core/Codes.h"
#include "core/Packages.h"
#include "core/WordMedia.h"
#include "engine/AssetPackage.h"
#include "engine/Engine.h"
#include "engine/Resources.h"

namespace category_list {

// Position 0 lies at y = 150 and each further one kPanelStep lower; the cards start at position 1.
engine::Vec2 PanelPlace(int position) { return {0, 150 - kPanelStep * static_cast<float>(position)}; }

engine::ItemList& ShowPanels(engine::GameObject& panelList, engine::GameObject& panelScroll,
                             const engine::GameObject& panel, const CategoryList& categories, std::string prefix,
                             FillPanel fill) {
  const int count = static_cast<int>(categories.size());
  // One step more than there are cards, for the unused position 0: 3 cards give 4 steps.
  panelList.rect.sizeDelta = {0, static_cast<float>(count + 1) * kPanelStep};
  panelScroll.GetComponent<engine::ScrollRect>()->SetVerticalNormalizedPosition(1);
  engine::ItemList& panels = engine::ItemList::Of(panelScroll);
  // Both callbacks hold their own copy of the list, whose shared pointers keep the records alive
  // even if the global category list is cleared meanwhile.
  panels.Show({&panel, count, PanelPlace(1), {0, -kPanelStep},
               [categories, fill](engine::GameObject& card, int index) { fill(card, *categories[index], index + 1); },
               [categories, prefix](int index) { return prefix + std::to_string(categories[index]->categoryID); }});
  return panels;
}

// `builtAt` is the index generation the list was built from. A newer one counts only while the
// panel is visible and no "prefabInfo" object exists.
bool IsBehindIndex(int builtAt, const engine::GameObject* panelContent) {
  return packages::IndexGeneration() != builtAt && panelContent->activeSelf() && !engine::Find("prefabInfo");
}

Offer OfferOf(const Category& category) {
  switch (category.categoryStatus) {
    case CategoryStatus::NotOffered: return Offer::Nothing;
    case CategoryStatus::Downloadable: return Offer::Download;
    // The stored status alone is not enough: without its package in the recorded list, the
    // category is offered for download again.
    case CategoryStatus::Downloaded: return LoadedPackageOf(category.categoryID) ? Offer::Start : Offer::Download;
    default: return Offer::Start;
  }
}

// Any earlier row goes first, even when the index can be reached again. Call this after
// ShowPanels, which sets the height afresh: with 3 cards the row takes position 4 and the height
// grows from 4 steps to 5.
void ShowUnreachableRow(const engine::GameObject& row, engine::GameObject& panelList, int count) {
  if (engine::GameObject* shown = panelList.Find(row.name)) engine::Destroy(shown);
  if (!packages::IndexUnreachable()) return;
  engine::Instantiate(row, &panelList, false)->rect.anchoredPosition = PanelPlace(count + 1);
  panelList.rect.sizeDelta.y += kPanelStep;
}

void TryAgain(engine::GameObject* panelList) {
  packages::RefreshIndex();
  if (engine::GameObject* button = panelList->FindPart("btnTryAgain"))
    button->GetComponent<engine::Button>()->interactable = false;
}

// LoadedPackageOf and OfferOf read this record, not the engine, so a package loaded later counts
// only after another call.
void RecordLoadedPackages() { GlobalsManager::loadedAssetPackages = engine::AssetPackages::Loaded(); }

// Null when no recorded package bears the category's name; among several, the last one wins.
std::shared_ptr<engine::AssetPackage> LoadedPackageOf(int categoryID) {
  std::shared_ptr<engine::AssetPackage> found;
  for (const auto& package : GlobalsManager::loadedAssetPackages)
    if (package->name() == CategoryPackageName(categoryID)) found = package;
  return found;
}

void ShowIcon(engine::GameObject* image, const Category& category) {
  auto* picture = image->GetComponent<engine::Image>();
  picture->sprite = engine::Resources::LoadSprite(GlobalsManager::resourcePath + "/category/" +
                                                  std::to_string(category.categoryImage));
  // Set both ways, so a reused image shows again once its picture is found.
  picture->enabled = !picture->sprite.empty();
}

}  // namespace category_list
