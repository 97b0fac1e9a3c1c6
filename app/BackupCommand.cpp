// The export and import commands (see BackupCommand.h).
#include "app/BackupCommand.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "core/Leitner.h"
#include "engine/NetModule.h"
#include "engine/SqlitePrefBackend.h"
#include "platform/desktop/DataDirLock.h"
#include "platform/desktop/DesktopFiles.h"

namespace backup {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStoreFileName = "prefs.sqlite";

struct Arguments {
  fs::path dataDir;
  fs::path file;
};

// A failure of the file system, in one line.
struct FileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::optional<Arguments> ParseArguments(const std::string& command, const std::vector<std::string>& args,
                                        const fs::path& defaultDataDir, std::ostream& err) {
  auto usage = [&] {
    err << "usage: motmot " << command << " [--data-dir DIR] FILE\n";
    return std::nullopt;
  };
  Arguments parsed{defaultDataDir, {}};
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--data-dir") {
      if (i + 1 == args.size()) return usage();
      parsed.dataDir = args[++i];
    } else if (args[i].starts_with("-") || !parsed.file.empty()) {
      return usage();
    } else {
      parsed.file = args[i];
    }
  }
  if (parsed.file.empty()) return usage();
  return parsed;
}

std::string Counts(const ProgressPrefs& prefs, std::uint64_t answers) {
  return std::to_string(prefs.ints.size() + prefs.strings.size()) + " preferences and " + std::to_string(answers) +
         " answers";
}

[[noreturn]] void FailWithErrno(const std::string& what, const fs::path& path) {
  throw FileError(what + " " + path.string() + ": " + std::strerror(errno));
}

// ---- export ----

// A new file beside its final name, written in pieces, and put in place whole
// by a rename; removed when it is not.
class FileInPlace {
 public:
  explicit FileInPlace(const fs::path& path)
      : path_(path), temp_(path.parent_path() / ("." + path.filename().string() + "." + desktop::RandomHex(6) + ".tmp")) {
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0) FailWithErrno("cannot create", temp_);
  }
  ~FileInPlace() {
    if (fd_ >= 0) ::close(fd_);
    if (!placed_) ::unlink(temp_.c_str());
  }
  FileInPlace(const FileInPlace&) = delete;
  FileInPlace& operator=(const FileInPlace&) = delete;

  void Write(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) FailWithErrno("cannot write", temp_);
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  void WriteAt(std::size_t offset, std::string_view bytes) {
    if (::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset)) != static_cast<ssize_t>(bytes.size()))
      FailWithErrno("cannot write", temp_);
  }
  void Place() {
    if (::fsync(fd_) != 0) FailWithErrno("cannot write", temp_);
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) FailWithErrno("cannot write", temp_);
    if (::rename(temp_.c_str(), path_.c_str()) != 0) FailWithErrno("cannot replace", path_);
    placed_ = true;
  }

 private:
  fs::path path_;
  fs::path temp_;
  int fd_ = -1;
  bool placed_ = false;
};

// Streams the store into the document file; returns the number of answers.
std::uint64_t ExportStore(const fs::path& store, const fs::path& file, ProgressPrefs& prefs,
                          const ProgressLimits& limits) {
  std::unique_ptr<engine::PrefBackend> backend = engine::PrefBackend::ForReading(store.string());
  FileInPlace out(file);
  ProgressDocument::Writer writer([&](std::string_view piece) { out.Write(piece); }, limits);
  std::uint64_t answers = 0;
  backend->ReadConsistently(
      [&](std::map<std::string, int> ints, std::map<std::string, std::string> strings) {
        prefs = ProgressDocument::AsTheGameReadsThem({std::move(ints), std::move(strings)});
        writer.Begin(prefs);
      },
      [&](const engine::AnswerRow& row) {
        writer.Add(row);
        ++answers;
      });
  out.WriteAt(ProgressDocument::Writer::kChecksumOffset, writer.Finish());
  out.Place();
  return answers;
}

int Export(const Arguments& a, std::ostream& out, std::ostream& err, const ProgressLimits& limits) {
  const fs::path store = a.dataDir / kStoreFileName;
  if (!fs::exists(store)) {
    err << "motmot: " << a.dataDir.string() << " holds no progress (no " << kStoreFileName << ")\n";
    return 1;
  }
  ProgressPrefs prefs;
  std::uint64_t answers = 0;
  try {
    answers = ExportStore(store, a.file, prefs, limits);
  } catch (const engine::PrefBackendError& error) {
    err << "motmot: cannot read the progress: " << error.what() << "\n";
    return 1;
  } catch (const ProgressRefusal& refusal) {
    err << "motmot: cannot export, the progress does not fit a progress file: " << refusal.what() << "\n";
    return 1;
  } catch (const engine::NetModuleError& missing) {
    err << "motmot: cannot export: the checksum cannot be made: " << missing.what() << "\n";
    return 1;
  } catch (const FileError& error) {
    err << "motmot: cannot write " << a.file.string() << ": " << error.what() << "\n";
    return 1;
  }
  out << "motmot: exported " << Counts(prefs, answers) << " to " << a.file.string() << "\n";
  return 0;
}

// ---- import ----

// The document's bytes, read in blocks.
class DocumentFile {
 public:
  explicit DocumentFile(const fs::path& file) {
    fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) FailWithErrno("cannot read", file);
  }
  ~DocumentFile() { ::close(fd_); }
  DocumentFile(const DocumentFile&) = delete;
  DocumentFile& operator=(const DocumentFile&) = delete;

  std::size_t Read(char* buffer, std::size_t size) {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) throw FileError(std::string("cannot read it: ") + std::strerror(errno));
    }
  }

 private:
  int fd_ = -1;
};

// Opens and closes the current store, so that a log left by a game that did not
// quit is folded into the file and the file alone holds the progress.
void SettleStore(const fs::path& store) {
  { engine::PrefBackend settle(store.string()); }
  if (fs::exists(store.string() + "-wal"))
    throw engine::PrefBackendError(store.string() + ": its log could not be folded into the file");
}

// The current store becomes the backup: a second name for the same file when the
// file system allows it, else a copy; either way put in place by a rename.
void KeepAsBackup(const fs::path& store, const fs::path& backup) {
  const fs::path partial = backup.string() + ".partial";
  std::error_code error;
  fs::remove(partial, error);
  fs::create_hard_link(store, partial, error);
  if (error) fs::copy_file(store, partial, error);
  if (!error) fs::rename(partial, backup, error);
  if (error) throw engine::PrefBackendError(backup.string() + ": cannot keep the current progress: " + error.message());
}

void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The keys of the new file, with the word figures made from its answers, so the
// first start after the import need not make them.
engine::PrefChanges KeysOf(const ProgressPrefs& prefs, std::map<int, engine::WordSummary> reviews) {
  engine::PrefChanges keys;
  for (const auto& [key, value] : prefs.ints) keys.ints.emplace(key, value);
  for (const auto& [key, value] : prefs.strings) keys.strings.emplace(key, value);
  keys.summary = engine::SummaryChanges{Leitner::Fold().version, true, std::move(reviews)};
  return keys;
}

// What a read document turned into: its preferences and answers in the new file.
struct Incoming {
  ProgressPrefs prefs;
  std::uint64_t answers = 0;
  std::optional<std::string> formerMarker;
};

// Reads the document into a new store file; the refusal line when it is refused.
std::string ReadIntoNewFile(const fs::path& file, const fs::path& incoming, Incoming& result,
                            const ProgressLimits& limits) {
  std::error_code sizeError;
  const std::uintmax_t size = fs::file_size(file, sizeError);
  if (sizeError) return "cannot read it: " + sizeError.message();
  try {
    ProgressDocument::CheckSize(size, limits);
  } catch (const ProgressRefusal& refusal) {
    return refusal.what();
  }
  DocumentFile document(file);
  engine::PrefBackend::NewFile store(incoming.string());
  std::map<int, engine::WordSummary> reviews;
  ProgressDocument::ReadResult read = ProgressDocument::Read(
      [&](char* buffer, std::size_t size) { return document.Read(buffer, size); },
      [&](const engine::AnswerRow& row) {
        store.Append(row);
        Leitner::Apply(reviews[row.wordID], row);
      },
      limits);
  if (!read.prefs) return read.error;
  result.formerMarker = ProgressDocument::MarkWithThisRelease(*read.prefs);
  store.Finish(KeysOf(*read.prefs, std::move(reviews)));
  result.prefs = std::move(*read.prefs);
  result.answers = read.answers;
  return "";
}

void RemoveWithItsLog(const fs::path& file) {
  std::error_code ignored;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(file.string() + suffix, ignored);
}

// The new progress is written to a file of its own and renamed over the store in
// one step, so the store is the old file or the new one, never half of each.
int Import(const Arguments& a, std::ostream& out, std::ostream& err, const ProgressLimits& limits) {
  const std::string refused = "motmot: " + a.file.string() + " refused, nothing was changed: ";
  const fs::path store = a.dataDir / kStoreFileName;
  const fs::path incoming = a.dataDir / (std::string(kStoreFileName) + ".incoming");
  const fs::path backup = a.dataDir / kBackupFileName;
  const bool hadProgress = fs::exists(store);
  Incoming result;
  try {
    const std::string refusal = ReadIntoNewFile(a.file, incoming, result, limits);
    if (!refusal.empty()) {
      RemoveWithItsLog(incoming);
      err << refused << refusal << "\n";
      return 1;
    }
    if (hadProgress) {
      SettleStore(store);
      KeepAsBackup(store, backup);
    }
    std::error_code renameError;
    fs::rename(incoming, store, renameError);
    if (renameError)
      throw engine::PrefBackendError(store.string() + ": cannot put the new progress in place: " + renameError.message());
    SyncFolder(a.dataDir);
  } catch (const FileError& error) {
    RemoveWithItsLog(incoming);
    err << refused << error.what() << "\n";
    return 1;
  } catch (const engine::PrefBackendError& failure) {
    RemoveWithItsLog(incoming);
    err << "motmot: the import failed, the progress is as it was: " << failure.what() << "\n";
    return 1;
  }
  out << "motmot: imported " << Counts(result.prefs, result.answers) << " from " << a.file.string();
  if (result.formerMarker)
    out << "; its version marker " << (result.formerMarker->empty() ? "(none)" : "\"" + *result.formerMarker + "\"")
        << " is now this release's";
  if (hadProgress) out << "; the previous progress is kept in " << backup.string();
  out << "\n";
  return 0;
}

// ---- the lock ----

// Runs `work` with the data directory locked against a game. With `readOnly`
// (export), a directory where the lock file cannot be made is worked on without it.
template <class Work>
int WithExclusiveLock(const std::string& command, const std::vector<std::string>& args, const fs::path& defaultDataDir,
                      std::ostream& err, bool readOnly, Work work) {
  const std::optional<Arguments> parsed = ParseArguments(command, args, defaultDataDir, err);
  if (!parsed) return 2;
  std::string error;
  bool cannotBeMade = false;
  std::optional<desktop::DataDirLock> lock = desktop::DataDirLock::Exclusive(parsed->dataDir, error, &cannotBeMade);
  if (!lock && !(readOnly && cannotBeMade)) {
    err << "motmot: cannot " << command << " now: " << error << "\n";
    return 1;
  }
  return work(*parsed);
}

}  // namespace

int RunExportCommand(const std::vector<std::string>& args, const fs::path& defaultDataDir, std::ostream& out,
                     std::ostream& err, const ProgressLimits& limits) {
  return WithExclusiveLock("export", args, defaultDataDir, err, true,
                           [&](const Arguments& a) { return Export(a, out, err, limits); });
}

int RunImportCommand(const std::vector<std::string>& args, const fs::path& defaultDataDir, std::ostream& out,
                     std::ostream& err, const ProgressLimits& limits) {
  return WithExclusiveLock("import", args, defaultDataDir, err, false,
                           [&](const Arguments& a) { return Import(a, out, err, limits); });
}

}  // namespace backup
