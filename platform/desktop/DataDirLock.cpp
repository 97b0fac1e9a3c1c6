// The lock of a data directory (see DataDirLock.h).
#include "platform/desktop/DataDirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

namespace desktop {
namespace {
// flock, retried when a signal interrupts the wait.
int Flock(int fd, int operation) {
  int rc;
  do rc = ::flock(fd, operation);
  while (rc != 0 && errno == EINTR);
  // On failure errno is still that of the last flock call, which both callers read to tell a held
  // lock from a real error.
  return rc;
}
}  // namespace

int DataDirLock::OpenLockFile(const std::filesystem::path& dataDir, std::string& error) {
  std::error_code ignored;
  // A failure here needs no report of its own: the open below then fails too and sets the error.
  std::filesystem::create_directories(dataDir, ignored);
  const std::filesystem::path path = dataDir / kFileName;
  // A flock lock lasts until every copy of its descriptor is closed, so close-on-exec keeps a
  // started program from holding the lock after the game has ended.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) error = "cannot open the lock file " + path.string() + ": " + std::strerror(errno);
  return fd;
}

std::optional<DataDirLock> DataDirLock::Shared(const std::filesystem::path& dataDir, std::string& error) {
  const int fd = OpenLockFile(dataDir, error);
  if (fd < 0) return std::nullopt;
  // Tries without blocking first, so the waiting notice appears only when there is something to
  // wait for.
  if (Flock(fd, LOCK_SH | LOCK_NB) == 0) return DataDirLock(fd);
  if (errno == EWOULDBLOCK) {
    std::cerr << "motmot: waiting while progress in " << dataDir.string() << " is exported or imported\n";
    if (Flock(fd, LOCK_SH) == 0) return DataDirLock(fd);
  }
  // The message is built before the close, which could overwrite errno.
  error = "cannot lock " + (dataDir / kFileName).string() + ": " + std::strerror(errno);
  ::close(fd);
  return std::nullopt;
}

std::optional<DataDirLock> DataDirLock::Exclusive(const std::filesystem::path& dataDir, std::string& error,
                                                   bool* cannotBeMade) {
  const int fd = OpenLockFile(dataDir, error);
  if (fd < 0) {
    // Only ever set to true, so the caller must start it at false to tell the two failures apart.
    if (cannotBeMade) *cannotBeMade = true;
    return std::nullopt;
  }
  if (Flock(fd, LOCK_EX | LOCK_NB) == 0) return DataDirLock(fd);
  error = errno == EWOULDBLOCK ? "a game is running with the data directory " + dataDir.string() + "; quit it first"
                               : "cannot lock " + (dataDir / kFileName).string() + ": " + std::strerror(errno);
  ::close(fd);
  return std::nullopt;
}

DataDirLock::~DataDirLock() {
  // Closing drops the lock; a moved-from object holds -1 and leaves its successor's lock alone.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace desktop
