// Where the game finds its own files: an installed game beside its program's
// folder, wherever the package was unpacked; else the build tree's folders.
#include <gtest/gtest.h>

#include "app/GameFolders.h"
#include "tests/ScratchFolder.h"

namespace fs = std::filesystem;

TEST(GameFoldersTest, AnInstalledGameFindsItsFilesRelativeToItsProgram) {
  ScratchFolder root("motmot-folders");
  const fs::path data = root / "opt/unpacked/usr/share/games/motmot";
  fs::create_directories(data / "scenes");
  const std::optional<GameFolders> found = FindGameFolders(root / "opt/unpacked/usr/games");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->resources, data / "resources");
  EXPECT_EQ(found->scenes, data / "scenes");
  EXPECT_EQ(found->packages, data / "packages");
}

TEST(GameFoldersTest, AProgramWithoutInstalledFilesBesideItReadsTheBuildTree) {
  ScratchFolder root("motmot-folders");
  fs::create_directories(root / "usr/share/games/motmot");  // no scenes in it: not an installed game
  const std::optional<GameFolders> found = FindGameFolders(root / "usr/games");
  ASSERT_TRUE(found) << "a build made from the source tree knows its folders";
  EXPECT_EQ(found->scenes, fs::path(MOTMOT_SOURCE_DIR) / "scenes");
  EXPECT_EQ(found->resources, MOTMOT_RESOURCES);
}
