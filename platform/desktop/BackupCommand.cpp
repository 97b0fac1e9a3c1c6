// The export and import commands (see BackupCommand.h).
#include "platform/desktop/BackupCommand.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <optional>

#include "core/ProgressDocument.h"
#include "engine/NetModule.h"
#include "engine/SqlitePrefBackend.h"
#include "platform/desktop/DataDirLock.h"
#include "platform/desktop/DesktopFiles.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStoreFileName = "prefs.sqlite";

struct Arguments {
  fs::path dataDir;
  fs::path file;
};

// Accepts one FILE and the option in either order; a repeated --data-dir takes the last value.
// Every failure prints the usage line and returns nothing, which the caller turns into exit status
// 2.
std::optional<Arguments> ParseArguments(const std::string& command, const std::vector<std::string>& args,
                                        const fs::path& defaultDataDir, std::ostream& err) {
  auto usage = [&] {
    err << "usage: motmot " << command << " [--data-dir DIR] FILE\n";
    return std::nullopt;
  };
  Arguments parsed{defaultDataDir, {}};
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--data-dir") {
      // The option as the last word has no directory after it.
      if (i + 1 == args.size()) return usage();
      // The step past the value keeps it from being checked as an option or file, so a directory
      // name may start with a dash.
      parsed.dataDir = args[++i];
    } else if (args[i].starts_with("-") || !parsed.file.empty()) {
      // An unknown option or a second file ends here. A file whose name starts with a dash has to
      // be given as a path, such as ./-name.
      return usage();
    } else {
      parsed.file = args[i];
    }
  }
  if (parsed.file.empty()) return usage();
  return parsed;
}

std::string Counts(const ProgressSnapshot& snapshot) {
  return std::to_string(snapshot.ints.size() + snapshot.strings.size()) + " preferences and " +
         std::to_string(snapshot.answers.size()) + " answers";
}

ProgressSnapshot ReadStore(const fs::path& store) {
  engine::PrefBackend backend(store.string());
  ProgressSnapshot snapshot;
  backend.LoadInto(snapshot.ints, snapshot.strings);
  snapshot.answers = backend.ReadAnswers();
  return snapshot;
}

// The file's bytes, refused before reading when it is larger than a document may be.
std::optional<std::string> ReadDocumentFile(const fs::path& file, std::string& error) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec) {
    error = "cannot read it: " + ec.message();
    return std::nullopt;
  }
  // A file of exactly kMaxBytes is still accepted.
  if (size > ProgressDocument::kMaxBytes) {
    error = "the file: it holds " + std::to_string(size) + " bytes, more than a progress file may (" +
            std::to_string(ProgressDocument::kMaxBytes >> 20) + " MB)";
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::string bytes(size, '\0');
  // The size was taken before the file was opened, so both directions are checked: a file that
  // shrank fails the read, and one that grew still has a byte where the end should be. An empty
  // file passes and gives an empty string.
  if (!in.read(bytes.data(), static_cast<std::streamsize>(size)) || in.peek() != std::ifstream::traits_type::eof()) {
    error = "cannot read it whole";
    return std::nullopt;
  }
  return bytes;
}

// Builds the whole document in memory before touching the target, so a failed read or checksum
// leaves an existing file of that name as it was.
int Export(const Arguments& a, std::ostream& out, std::ostream& err) {
  const fs::path store = a.dataDir / kStoreFileName;
  if (!fs::exists(store)) {
    err << "motmot: " << a.dataDir.string() << " holds no progress (no " << kStoreFileName << ")\n";
    return 1;
  }
  ProgressSnapshot snapshot;
  try {
    snapshot = ReadStore(store);
  } catch (const engine::PrefBackendError& error) {
    err << "motmot: cannot read the progress: " << error.what() << "\n";
    return 1;
  }
  std::string document;
  try {
    document = ProgressDocument::Write(snapshot);
  } catch (const engine::NetModuleError& missing) {
    err << "motmot: cannot export: the checksum cannot be made: " << missing.what() << "\n";
    return 1;
  }
  std::string error;
  if (!WriteFileAtomically(a.file, document, error)) {
    err << "motmot: cannot write " << a.file.string() << ": " << error << "\n";
    return 1;
  }
  out << "motmot: exported " << Counts(snapshot) << " to " << a.file.string() << "\n";
  return 0;
}

engine::PrefChanges ContentsOf(const ProgressSnapshot& snapshot) {
  engine::PrefChanges contents;
  for (const auto& [key, value] : snapshot.ints) contents.ints.emplace(key, value);
  for (const auto& [key, value] : snapshot.strings) contents.strings.emplace(key, value);
  contents.answers = snapshot.answers;
  return contents;
}

// Opens and closes the current store, so that a log left by a game that did not
// quit is folded into the file and the file alone holds the progress.
void SettleStore(const fs::path& store) {
  { engine::PrefBackend settle(store.string()); }
  // SQLite keeps recent changes in the -wal file and normally removes it when the last connection
  // closes. If it stayed, the backup would lack those changes and the old log would lie beside the
  // new store after the rename.
  if (fs::exists(store.string() + "-wal"))
    throw engine::PrefBackendError(store.string() + ": its log could not be folded into the file");
}

// The current store becomes the backup: a second name for the same file when the
// file system allows it, else a copy; either way put in place by a rename.
void KeepAsBackup(const fs::path& store, const fs::path& backup) {
  const fs::path partial = backup.string() + ".partial";
  std::error_code error;
  // A leftover from an interrupted import would make the hard link fail, since a link cannot
  // replace an existing name.
  fs::remove(partial, error);
  // With a link, the later rename of the new file over the store only takes away the store's name;
  // the old contents live on under the backup's name.
  fs::create_hard_link(store, partial, error);
  // The copy overwrites the link's error with its own result, so the checks below judge whichever
  // way was used last.
  if (error) fs::copy_file(store, partial, error);
  if (!error) fs::rename(partial, backup, error);
  if (error) throw engine::PrefBackendError(backup.string() + ": cannot keep the current progress: " + error.message());
}

// A rename is recorded in the folder, so the folder itself is synced to make it last through a
// power cut. Failure is ignored because the new store is already in place by then.
void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The new progress is written to a file of its own and renamed over the store in
// one step, so the store is the old file or the new one, never half of each.
int Import(const Arguments& a, std::ostream& out, std::ostream& err) {
  // Shared by the refusals that come before any file is written.
  const std::string refused = "motmot: " + a.file.string() + " refused, nothing was changed: ";
  std::string error;
  const std::optional<std::string> text = ReadDocumentFile(a.file, error);
  if (!text) {
    err << refused << error << "\n";
    return 1;
  }
  const ProgressDocument::ReadResult read = ProgressDocument::Read(*text);
  if (!read.snapshot) {
    err << refused << read.error << "\n";
    return 1;
  }
  const fs::path store = a.dataDir / kStoreFileName;
  const fs::path incoming = a.dataDir / (std::string(kStoreFileName) + ".incoming");
  const fs::path backup = a.dataDir / kBackupFileName;
  // Must be asked before the rename, after which a store exists in every case. It decides whether
  // there is something to back up and whether the final message names a backup.
  const bool hadProgress = fs::exists(store);
  try {
    // The new file lies in the data directory itself, so the rename below stays within one file
    // system and can replace the store in one step.
    engine::PrefBackend::WriteNewFile(incoming.string(), ContentsOf(*read.snapshot));
    if (hadProgress) {
      // Settling comes before the backup because the link or copy takes only the main file, not
      // its log.
      SettleStore(store);
      KeepAsBackup(store, backup);
    }
    std::error_code renameError;
    fs::rename(incoming, store, renameError);
    if (renameError)
      throw engine::PrefBackendError(store.string() + ": cannot put the new progress in place: " + renameError.message());
    SyncFolder(a.dataDir);
  } catch (const engine::PrefBackendError& failure) {
    // The throws above come before the store is replaced, so only the incoming file needs clearing
    // away. Its removal error is dropped so that the real failure is the one reported.
    std::error_code ignored;
    fs::remove(incoming, ignored);
    err << "motmot: the import failed, the progress is as it was: " << failure.what() << "\n";
    return 1;
  }
  out << "motmot: imported " << Counts(*read.snapshot) << " from " << a.file.string();
  if (hadProgress) out << "; the previous progress is kept in " << backup.string();
  out << "\n";
  return 0;
}

// Runs the work while holding the directory's lock; the lock is a local, so it is released only
// after the work returns. Arguments are parsed first, so a usage mistake creates neither directory
// nor lock file. Returns 2 for bad arguments, 1 when the lock is refused, else the work's own
// status.
template <class Work>
int WithExclusiveLock(const std::string& command, const std::vector<std::string>& args,
                      const fs::path& defaultDataDir, std::ostream& err, Work work) {
  const std::optional<Arguments> parsed = ParseArguments(command, args, defaultDataDir, err);
  if (!parsed) return 2;
  std::string error;
  std::optional<DataDirLock> lock = DataDirLock::Exclusive(parsed->dataDir, error);
  if (!lock) {
    err << "motmot: cannot " << command << " now: " << error << "\n";
    return 1;
  }
  return work(*parsed);
}

}  // namespace

int RunExportCommand(const std::vector<std::string>& args, const fs::path& defaultDataDir, std::ostream& out,
                     std::ostream& err) {
  return WithExclusiveLock("export", args, defaultDataDir, err, [&](const Arguments& a) { return Export(a, out, err); });
}

int RunImportCommand(const std::vector<std::string>& args, const fs::path& defaultDataDir, std::ostream& out,
                     std::ostream& err) {
  return WithExclusiveLock("import", args, defaultDataDir, err, [&](const Arguments& a) { return Import(a, out, err); });
}

}  // namespace desktop
