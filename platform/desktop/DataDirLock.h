// The lock of a data directory: the file "motmot.lock" in it, locked with flock.
// A running game holds it shared for its whole run; export and import take it
// exclusively and refuse at once while any game holds it, so progress is never
// replaced under a running game. The kernel lets go of the lock when its holder
// ends, however it ends.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace desktop {

class DataDirLock {
 public:
  static constexpr const char* kFileName = "motmot.lock";

  // The game's lock. Waits while an export or import holds the directory; on a
  // directory where no lock file can be made, returns nothing and sets `error`.
  static std::optional<DataDirLock> Shared(const std::filesystem::path& dataDir, std::string& error);
  // The lock of export and import; nothing (with `error` set) while a game runs,
  // or when the lock file cannot be made (then `cannotBeMade` is set, when given).
  static std::optional<DataDirLock> Exclusive(const std::filesystem::path& dataDir, std::string& error,
                                              bool* cannotBeMade = nullptr);

  DataDirLock(DataDirLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  DataDirLock& operator=(DataDirLock&&) = delete;
  DataDirLock(const DataDirLock&) = delete;
  ~DataDirLock();

 private:
  explicit DataDirLock(int fd) : fd_(fd) {}
  static int OpenLockFile(const std::filesystem::path& dataDir, std::string& error);

  int fd_;
};

}  // namespace desktop
