// Finding the game's own files (see GameFolders.h).
#include "app/GameFolders.h"

// Joins a path fixed at build time to the program's folder and looks for scenes there, the only
// folder tested, before falling back.
std::filesystem::path InstalledDataFolder(const std::filesystem::path& programFolder) {
  return (programFolder / MOTMOT_DATA_FROM_PROGRAM).lexically_normal();
}

std::optional<GameFolders> FindGameFolders(const std::filesystem::path& programFolder) {
  const std::filesystem::path data = InstalledDataFolder(programFolder);
  std::error_code ec;
  // With ec, a folder that cannot be examined counts as absent instead of throwing.
  if (std::filesystem::is_directory(data / "scenes", ec)) return GameFolders{data / "resources", data / "scenes", data / "packages"};
#ifdef MOTMOT_DEFAULT_SCENES
  return GameFolders{MOTMOT_DEFAULT_RESOURCES, MOTMOT_DEFAULT_SCENES, MOTMOT_DEFAULT_PACKAGES};
#else
  return std::nullopt;
#endif
}
