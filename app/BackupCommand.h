// `motmot export FILE` and `motmot import FILE` (each with an optional
// `--data-dir DIR`): all progress of a data directory — preferences, stored lists
// and the answer history — written to one checked document, or read back.
//
// Export reads the store without changing it, in one read transaction, so the
// document is one consistent moment of the progress; a data directory where not
// even the lock file can be made (read-only) is read without the lock.
//
// Import checks the whole document as it streams it into a file of its own,
// keeps the current store beside it as "prefs.backup.sqlite", and renames the new
// file over the store, so a crash at any moment leaves the old progress or the
// new one. An imported version marker other than this release's is brought to
// it, so the next start keeps what was imported.
//
// Both refuse while a game runs with the directory, and both apply the same
// limits (ProgressDocument.h), so what export writes, import reads.
//
// Exit status: 0 done; 1 refused or failed (one line on the error stream says
// why, and nothing was changed); 2 bad arguments.
#pragma once
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "core/ProgressDocument.h"

namespace backup {

constexpr const char* kBackupFileName = "prefs.backup.sqlite";

// `args` are the words after "export" or "import".
int RunExportCommand(const std::vector<std::string>& args, const std::filesystem::path& defaultDataDir,
                     std::ostream& out = std::cout, std::ostream& err = std::cerr, const ProgressLimits& limits = {});
int RunImportCommand(const std::vector<std::string>& args, const std::filesystem::path& defaultDataDir,
                     std::ostream& out = std::cout, std::ostream& err = std::cerr, const ProgressLimits& limits = {});

}  // namespace backup
