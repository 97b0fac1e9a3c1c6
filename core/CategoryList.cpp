// Shared pieces of the two category lists (see CategoryList.h).
#include "core/CategoryList.h"

#include "core/Codes.h"
#include "core/Packages.h"
#include "core/WordMedia.h"
#include "engine/AssetPackage.h"
#include "engine/Engine.h"
#include "engine/Resources.h"

namespace category_list {

engine::Vec2 PanelPlace(int position) { return {0, 150 - kPanelStep * static_cast<float>(position)}; }

void ClearList(engine::GameObject* panelList) {
  std::vector<engine::GameObject*> panels;
  for (const auto& child : panelList->children()) panels.push_back(child.get());
  for (engine::GameObject* panel : panels) engine::Destroy(panel);
}

void FitList(engine::GameObject* panelList, engine::GameObject* panelScroll, int count) {
  panelList->rect.sizeDelta = {0, static_cast<float>(count + 1) * kPanelStep};
  panelScroll->GetComponent<engine::ScrollRect>()->SetVerticalNormalizedPosition(1);
}

bool IsBehindIndex(int builtAt, const engine::GameObject* panelContent) {
  return packages::IndexGeneration() != builtAt && panelContent->activeSelf() && !engine::Find("prefabInfo");
}

Offer OfferOf(const Category& category) {
  switch (category.categoryStatus) {
    case CategoryStatus::NotOffered: return Offer::Nothing;
    case CategoryStatus::Downloadable: return Offer::Download;
    case CategoryStatus::Downloaded: return LoadedPackageOf(category.categoryID) ? Offer::Start : Offer::Download;
    default: return Offer::Start;
  }
}

void RecordLoadedPackages() { GlobalsManager::loadedAssetPackages = engine::AssetPackages::Loaded(); }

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
  picture->enabled = !picture->sprite.empty();
}

}  // namespace category_list
