// Asset packages read from folders under the packages root (see AssetPackage.h).
#include "engine/AssetPackage.h"

#include <algorithm>
#include <set>

namespace engine {
namespace {
// Keeps one registry of loaded packages and turns asset names into files. Load scans a package
// folder once, cuts each picture or sound file down to a name without extension and keeps the
// sorted list. LoadSprite and LoadClip then go through FileOf, which checks the name against that
// list and tries the extensions on disk. The list is a snapshot, so an asset added to the folder
// later is not found until Unload and a new Load.
const std::set<std::string> kPictureExtensions{".png", ".webp", ".jpg", ".jpeg", ".bmp", ".svg"};
const std::set<std::string> kSoundExtensions{".ogg", ".wav", ".mp3", ".flac"};

bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
         name.find('\0') == std::string::npos;
}

struct Registry {
  std::filesystem::path root = "packages";
  std::vector<std::shared_ptr<AssetPackage>> loaded;
};
Registry& Packages() {
  static Registry registry;
  return registry;
}
}  // namespace

AssetPackage::AssetPackage(std::string name, std::filesystem::path folder, std::vector<std::string> assets)
    : name_(std::move(name)), folder_(std::move(folder)), assets_(std::move(assets)) {}

bool AssetPackage::Contains(const std::string& assetName) const {
  // The binary search needs a sorted list, which Load provides before it constructs the package.
  return std::binary_search(assets_.begin(), assets_.end(), assetName);
}

std::filesystem::path AssetPackage::FileOf(const std::string& assetName, bool picture) const {
  if (!Resources::IsSafePath(assetName) || !Contains(assetName)) return {};
  const auto& extensions = picture ? kPictureExtensions : kSoundExtensions;
  // A std::set iterates in alphabetical order, not as written above, so with both images/17.jpg
  // and images/17.png present the .jpg is taken.
  for (const std::string& ext : extensions) {
    std::filesystem::path file = folder_ / (assetName + ext);
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) return file;
  }
  return {};
}

Sprite AssetPackage::LoadSprite(const std::string& assetName) const {
  return Sprite{name_ + ":" + assetName, FileOf(assetName, true).string()};
}

AudioClip AssetPackage::LoadClip(const std::string& assetName) const {
  return AudioClip{name_ + ":" + assetName, FileOf(assetName, false).string()};
}

namespace AssetPackages {

void SetRoot(const std::filesystem::path& root) { Packages().root = root; }
const std::filesystem::path& Root() { return Packages().root; }

std::vector<std::string> Available() {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code passed in, a missing root gives an empty list instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(Packages().root, ec))
    if (entry.is_directory(ec) && IsPlainName(entry.path().filename().string()))
      names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::shared_ptr<AssetPackage> Load(const std::string& name) {
  // A loaded package is returned without looking at the disk, so a later SetRoot does not affect
  // it.
  for (const auto& p : Packages().loaded)
    if (p->name() == name) return p;
  if (!IsPlainName(name)) return nullptr;
  std::filesystem::path folder = Packages().root / name;
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return nullptr;
  // A package may hold thousands of files: each name is cut from the path as text.
  const std::size_t prefix = folder.native().size() + 1;
  std::vector<std::string> assets;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    const std::string& file = it->path().native();
    const std::size_t dot = file.rfind('.');
    // Skips files without an extension, including those whose last dot is in a folder name.
    if (dot == std::string::npos || dot < file.rfind('/') || dot < prefix) continue;
    const std::string ext = file.substr(dot);
    if (!kPictureExtensions.count(ext) && !kSoundExtensions.count(ext)) continue;
    std::string asset = file.substr(prefix, dot - prefix);
    if (Resources::IsSafePath(asset)) assets.push_back(std::move(asset));
  }
  std::sort(assets.begin(), assets.end());
  // Files such as 17.png and 17.ogg in one folder give the same name twice; unique drops only
  // neighbours, hence the sort first.
  assets.erase(std::unique(assets.begin(), assets.end()), assets.end());
  auto package = std::make_shared<AssetPackage>(name, folder, std::move(assets));
  Packages().loaded.push_back(package);
  return package;
}

std::vector<std::shared_ptr<AssetPackage>> Loaded() { return Packages().loaded; }

void Unload(const std::string& name) {
  auto& loaded = Packages().loaded;
  // Only the registry's reference is dropped; a package still held by a caller lives on.
  loaded.erase(std::remove_if(loaded.begin(), loaded.end(), [&](const auto& p) { return p->name() == name; }),
               loaded.end());
}
void UnloadAll() { Packages().loaded.clear(); }

}  // namespace AssetPackages
}  // namespace engine
