// Asset packages: named bundles of pictures and sounds that are not part of the
// built-in resources (downloadable word categories). A package is a folder
// "<packages root>/<name>/" whose files are its assets, read by asset name
// (the file name without extension). Names are plain names: a package or asset
// name with a slash, a backslash, "." or ".." is refused.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Resources.h"

namespace engine {

class AssetPackage {
 public:
  AssetPackage(std::string name, std::filesystem::path folder, std::vector<std::string> assets);
  const std::string& name() const { return name_; }
  const std::filesystem::path& folder() const { return folder_; }
  // Asset names in sorted order.
  const std::vector<std::string>& AssetNames() const { return assets_; }
  bool Contains(const std::string& assetName) const;
  // The picture or sound of that name; empty when the package has none.
  Sprite LoadSprite(const std::string& assetName) const;
  AudioClip LoadClip(const std::string& assetName) const;

 private:
  std::filesystem::path FileOf(const std::string& assetName, bool picture) const;
  std::string name_;
  std::filesystem::path folder_;
  std::vector<std::string> assets_;
};

namespace AssetPackages {
void SetRoot(const std::filesystem::path& root);
const std::filesystem::path& Root();
// Names of the packages present under the root, sorted.
std::vector<std::string> Available();
// Loads the package `name` (once; later calls return the same one); nullptr when
// the name is not a plain name or no such folder exists.
std::shared_ptr<AssetPackage> Load(const std::string& name);
// Forgets the loaded package `name` (its folder is about to be replaced).
void Unload(const std::string& name);
// The packages loaded so far, in load order.
std::vector<std::shared_ptr<AssetPackage>> Loaded();
void UnloadAll();
}  // namespace AssetPackages

}  // namespace engine
