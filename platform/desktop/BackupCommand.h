// `motmot export FILE` and `motmot import FILE` (each with an optional
// `--data-dir DIR`): all progress of a data directory — preferences, stored lists
// and the answer history — written to one checked document, or read back.
//
// Import checks the whole document before it changes anything, writes the new
// progress to a file of its own in one transaction, keeps the current store beside
// it as "prefs.backup.sqlite", and renames the new file over the store, so a crash
// at any moment leaves the old progress or the new one.
// Both refuse while a game runs with the directory.
//
// Exit status: 0 done; 1 refused or failed (one line on the error stream says
// why, and nothing was changed); 2 bad arguments.
#pragma once
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace desktop {

constexpr const char* kBackupFileName = "prefs.backup.sqlite";

// `args` are the words after "export" or "import".
int RunExportCommand(const std::vector<std::string>& args, const std::filesystem::path& defaultDataDir,
                     std::ostream& out = std::cout, std::ostream& err = std::cerr);
int RunImportCommand(const std::vector<std::string>& args, const std::filesystem::path& defaultDataDir,
                     std::ostream& out = std::cout, std::ostream& err = std::cerr);

}  // namespace desktop
