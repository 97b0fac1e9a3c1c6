// Where the game's own files are: its pictures and sounds (resources), its scene
// files and the downloadable categories it offers. An installed game finds them
// relative to its program (/usr/games/motmot reads /usr/share/games/motmot), so an
// unpacked package works from any folder; a game run from its build tree reads the
// folders it was built with.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

struct GameFolders {
  std::filesystem::path resources, scenes, packages;
};

// The installed folders around `programFolder` when they hold the scene files,
// else the build tree's (none in a packaged build).
std::optional<GameFolders> FindGameFolders(const std::filesystem::path& programFolder);

// The folder an installed game keeps its files in, for `programFolder`.
std::filesystem::path InstalledDataFolder(const std::filesystem::path& programFolder);
