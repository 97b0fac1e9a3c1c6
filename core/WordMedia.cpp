// Word pictures and recordings from the resources or a category's package, whose
// assets are laid out like the resources: images/<id>, sounds<code>/<id>.
#include "core/WordMedia.h"

#include "core/GlobalsManager.h"
#include "engine/AssetPackage.h"

namespace {

constexpr int kBuiltInCategory = 1;

// The package of the word's category, when the word belongs to a downloaded one.
std::shared_ptr<engine::AssetPackage> PackageOf(int wordID) {
  for (const auto& word : GlobalsManager::wordList) {
    if (word->wordID != wordID) continue;
    std::string name = CategoryPackageName(word->categoryID);
    return name.empty() ? nullptr : engine::AssetPackages::Load(name);
  }
  return nullptr;
}

}  // namespace

std::string CategoryPackageName(int categoryID) {
  return categoryID == kBuiltInCategory ? "" : "category" + std::to_string(categoryID);
}

std::string RecordingPath(const std::string& language, int wordID) {
  return GlobalsManager::resourcePath + "/sounds" + language + "/" + std::to_string(wordID);
}

engine::Sprite WordPicture(int wordID) {
  if (auto package = PackageOf(wordID)) return package->LoadSprite("images/" + std::to_string(wordID));
  return engine::Resources::LoadSprite(GlobalsManager::resourcePath + "/images/" + std::to_string(wordID));
}

engine::AudioClip WordRecording(const std::string& language, int wordID) {
  if (auto package = PackageOf(wordID)) return package->LoadClip("sounds" + language + "/" + std::to_string(wordID));
  return engine::Resources::LoadClip(RecordingPath(language, wordID));
}
