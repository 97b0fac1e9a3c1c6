// What the learn and the game category lists share: the panels (placed, sized and
// built near the view only), the asset package of a category, its icon, and when
// to build the list again.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "core/GlobalsManager.h"
#include "engine/ItemList.h"
#include "engine/Object.h"

namespace category_list {

// Panels are 350 apart downwards from -200; the list is one panel longer than its panels.
constexpr float kPanelStep = 350;
engine::Vec2 PanelPlace(int position);
// Fills a panel for the category at 1-based `position` of the list shown.
using FillPanel = std::function<void(engine::GameObject& panel, const Category& category, int position)>;
// Shows a panel per category of `categories` in the list "panelList" of the scroll
// view "panelScroll", in place of what it showed: the list sized for all of them
// and scrolled to the top, the panels built near the view only, each named
// `prefix` + its category id, placed at its PanelPlace and filled by `fill`. The
// screen refreshes the list it returns every frame.
engine::ItemList& ShowPanels(engine::GameObject& panelList, engine::GameObject& panelScroll,
                             const engine::GameObject& panel, const CategoryList& categories, std::string prefix,
                             FillPanel fill);
// Records the packages the engine has loaded as the shared list of loaded packages.
void RecordLoadedPackages();
// The loaded package of the category (the last one of its name), or nullptr.
std::shared_ptr<engine::AssetPackage> LoadedPackageOf(int categoryID);
// The category's icon picture (words/category/<categoryImage>); switched off when missing.
void ShowIcon(engine::GameObject* image, const Category& category);
// True when a package index has joined the shared list since the list was built
// (at index generation `builtAt`) and nothing is open over it (a retrieval or its
// pop-up), so the list can be built again with the categories it now offers.
bool IsBehindIndex(int builtAt, const engine::GameObject* panelContent);
// What a category's panel offers: nothing (not offered), its download (offered, or
// downloaded without its package loaded), or to start it.
enum class Offer { Nothing, Download, Start };
Offer OfferOf(const Category& category);
// When the downloadable categories cannot be reached now, a copy of `row` (a row
// that says so, with a Try again button) after the `count` panels of the list,
// which grows by one panel; it replaces the row an earlier build of the list showed.
void ShowUnreachableRow(const engine::GameObject& row, engine::GameObject& panelList, int count);
// Reads the package index again; the list is built again when it arrives (with its
// categories, or with the row again), and until then the row's button rests.
void TryAgain(engine::GameObject* panelList);

}  // namespace category_list
