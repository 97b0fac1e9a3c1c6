// Resources by path inside the root only, and asset packages read by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <vector>

#include "engine/AssetPackage.h"
#include "engine/Resources.h"
#include "tests/ScratchFolder.h"

namespace fs = std::filesystem;

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root / "res" / "words" / "images");
    fs::create_directories(root / "packages" / "birds");
    std::ofstream(root / "res" / "words" / "images" / "3.png") << "png";
    std::ofstream(root / "res" / "sounds.ogg") << "ogg";
    // Lies beside the resource root, so "../secret" would find a real file if the path were
    // followed; an empty result therefore shows a refusal and not just an absent file.
    std::ofstream(root / "secret.png") << "outside";
    std::ofstream(root / "packages" / "birds" / "7.png") << "png";
    std::ofstream(root / "packages" / "birds" / "7.ogg") << "ogg";
    std::ofstream(root / "packages" / "birds" / "notes.txt") << "not an asset";
    // The roots and loaded packages are shared by the whole process, so each test sets them again
    // and unloads what an earlier one loaded.
    engine::Resources::SetRoot(root / "res");
    engine::AssetPackages::SetRoot(root / "packages");
    engine::AssetPackages::UnloadAll();
  }
  // Must stay above root, whose initialiser asks it for the path.
  ScratchFolder scratch{"motmot-resources-test"};
  fs::path root = scratch.path();
};

TEST_F(ResourcesTest, PathsWithoutExtensionResolveInsideTheRootOnly) {
  EXPECT_FALSE(engine::Resources::LoadSprite("words/images/3").empty());
  EXPECT_TRUE(engine::Resources::LoadSprite("words/images/4").empty()) << "missing gives an empty sprite";
  EXPECT_TRUE(engine::Resources::LoadClip("words/images/3").empty()) << "a picture is not a clip";
  EXPECT_FALSE(engine::Resources::LoadClip("sounds").empty());
  // Several of these would reach an existing picture once tidied up, such as "words//images/3" and
  // "./words/images/3". They must be refused as written, not normalised.
  for (const char* bad : {"../secret", "/etc/passwd", "words/../../secret", "words//images/3", "words\\images\\3",
                          "./words/images/3", "", "words/images/"})
    EXPECT_TRUE(engine::Resources::LoadSprite(bad).empty()) << bad;
}

TEST_F(ResourcesTest, AssetPackagesLoadFromTheirFolderAndReadAssetsByName) {
  EXPECT_EQ(engine::AssetPackages::Available(), (std::vector<std::string>{"birds"}));
  auto birds = engine::AssetPackages::Load("birds");
  ASSERT_NE(birds, nullptr);
  // The picture and the sound of "7" give one name, and notes.txt gives none because its extension
  // is not an asset's.
  EXPECT_EQ(birds->AssetNames(), (std::vector<std::string>{"7"}));
  EXPECT_FALSE(birds->LoadSprite("7").empty());
  EXPECT_FALSE(birds->LoadClip("7").empty());
  EXPECT_TRUE(birds->LoadSprite("8").empty());
  EXPECT_TRUE(birds->LoadSprite("../7").empty());
  EXPECT_EQ(engine::AssetPackages::Load("birds"), birds) << "loaded once";
  EXPECT_EQ(engine::AssetPackages::Load("fish"), nullptr);
  EXPECT_EQ(engine::AssetPackages::Load(".."), nullptr);
  EXPECT_EQ(engine::AssetPackages::Loaded().size(), 1u);
}

// Where files arrive when first asked for (the page), a served file is found before
// it is there, asked for once per lookup, and is no longer "arriving" once it has
// come; paths that leave the root are refused before anything is asked.
TEST_F(ResourcesTest, ArrivingFilesAreFoundBeforeTheyAreThere) {
  std::vector<fs::path> asked;
  // The callback says which files the server has, and records each question. It refers to locals
  // of this test, so it must be removed before the test ends.
  engine::Resources::SetArrivingFiles([&](const fs::path& file) {
    asked.push_back(file);
    return file == root / "res" / "words" / "images" / "9.png" || file == root / "res" / "words" / "sounds" / "9.ogg";
  });
  const engine::Sprite sprite = engine::Resources::LoadSprite("words/images/9");
  EXPECT_EQ(sprite.file, (root / "res" / "words" / "images" / "9.png").string());
  EXPECT_TRUE(engine::Resources::WillArrive(sprite.file));
  EXPECT_EQ(engine::Resources::LoadClip("words/sounds/9").file, (root / "res" / "words" / "sounds" / "9.ogg").string());
  EXPECT_TRUE(engine::Resources::LoadSprite("words/images/8").empty()) << "a file the server lacks is missing";
  EXPECT_FALSE(engine::Resources::LoadSprite("words/images/3").empty()) << "a file that is there is found as before";

  // Creating the file is enough to end "arriving", although the callback would still answer true
  // for it: presence on disk comes first.
  std::ofstream(sprite.file) << "png";
  EXPECT_FALSE(engine::Resources::WillArrive(sprite.file)) << "it has come";
  asked.clear();
  EXPECT_TRUE(engine::Resources::LoadSprite("../secret").empty());
  EXPECT_TRUE(asked.empty()) << "an unsafe path is refused before it is asked for";
  engine::Resources::SetArrivingFiles(nullptr);
  // Still not on disk, but without a callback nothing can be on its way.
  EXPECT_FALSE(engine::Resources::WillArrive(root / "res" / "words" / "sounds" / "9.ogg"));
}
