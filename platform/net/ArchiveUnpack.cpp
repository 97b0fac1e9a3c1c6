// Checked unpacking with libarchive, inside the network module (see
// engine/PackageArchive.h): every entry is checked before anything is written.
// A package is thousands of small files, and making them is most of the work, so
// small files are written by a few threads while the archive is read on; the
// reader checks each entry (path, kind, limits, a second copy of a file) in the
// archive's order before it hands it over, makes the folders, and writes large
// files itself as they stream.
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/net/NetParts.h"

namespace net {

using engine::IsSafeEntryPath;
using engine::UnpackLimits;

namespace {

using ArchivePtr = std::unique_ptr<archive, decltype(&archive_read_free)>;

// Unpacks a tar archive, compressed or not, into a folder, one entry at a time in archive order.
// Each header is counted and checked before its folder or file is made, and the data is then
// copied in blocks against a byte total shared by the whole archive. Every step returns an error
// text, empty on success, and the first error ends the run. Entries written before that stay on
// disk, so the caller has to deal with a partly filled folder.
std::string ArchiveError(archive* a) {
  const char* message = archive_error_string(a);
  return message ? message : "unknown error";
}

// Why an entry may not be unpacked, or "" when it may.
std::string RefusalOf(archive_entry* entry, std::string_view path) {
  const std::string shown(path.substr(0, 200));
  if (!IsSafeEntryPath(path)) return "The archive holds an entry with an unsafe path: \"" + shown + "\".";
  // Links are tested before the type, since a hard link entry can carry the type of a regular
  // file.
  if (archive_entry_hardlink(entry) || archive_entry_symlink(entry))
    return "The archive holds a link: \"" + shown + "\".";
  const auto type = archive_entry_filetype(entry);
  if (type != AE_IFREG && type != AE_IFDIR)
    return "The archive holds an entry that is neither a file nor a folder: \"" + shown + "\".";
  return "";
}

// Files up to this size are read whole and written by the writer threads.
constexpr la_int64_t kSmallFileBytes = 1 << 20;
// At most this many bytes wait for the writers; the reader waits beyond it.
constexpr std::size_t kMaxWaitingBytes = 16 << 20;
// Two writers a folder for a package's two folders of files: more only wait on
// the folders' locks.
constexpr unsigned kMaxWriters = 4;

std::string MakeFolders(const std::filesystem::path& folder) {
  std::error_code ec;
  // A folder that already exists is no error here, so several files may ask for the same parent.
  std::filesystem::create_directories(folder, ec);
  if (ec) return "Could not create " + folder.string() + ": " + ec.message() + ".";
  return "";
}

std::string TooManyBytes(const UnpackLimits& limits) {
  return "The archive unpacks to more than " + std::to_string(limits.maxBytes / (1024 * 1024)) + " MiB.";
}

// A new file, never one already there nor through a link.
int CreateFile(const std::filesystem::path& file, std::string& error) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) error = "Could not create " + file.string() + ": " + std::strerror(errno) + ".";
  return fd;
}

std::string WriteAll(int fd, const char* bytes, std::size_t size, const std::filesystem::path& file) {
  for (std::size_t done = 0; done < size;) {
    const ssize_t w = ::write(fd, bytes + done, size - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return "Could not write " + file.string() + ": " + std::strerror(errno) + ".";
    done += static_cast<std::size_t>(w);
  }
  return "";
}

std::string CloseFile(int fd, const std::filesystem::path& file, std::string error) {
  if (::close(fd) != 0 && error.empty()) error = "Could not write " + file.string() + ": " + std::strerror(errno) + ".";
  return error;
}

// The entry's data, counted against the limit, into `sink` a piece at a time.
template <class Sink>
std::string ReadData(archive* a, std::uint64_t& unpacked, const UnpackLimits& limits, Sink sink) {
  std::array<char, 64 * 1024> buffer;
  for (;;) {
    const la_ssize_t n = archive_read_data(a, buffer.data(), buffer.size());
    if (n == 0) return "";
    if (n < 0) return "The archive is damaged: " + ArchiveError(a) + ".";
    unpacked += static_cast<std::uint64_t>(n);
    if (unpacked > limits.maxBytes) return TooManyBytes(limits);
    if (std::string error = sink(buffer.data(), static_cast<std::size_t>(n)); !error.empty()) return error;
  }
}

// Streams the entry's data into a new file (large files, on the reader's thread).
std::string StreamEntry(archive* a, const std::filesystem::path& file, std::uint64_t& unpacked,
                        const UnpackLimits& limits) {
  std::string error;
  const int fd = CreateFile(file, error);
  if (fd < 0) return error;
  error = ReadData(a, unpacked, limits,
                   [&](const char* bytes, std::size_t size) { return WriteAll(fd, bytes, size, file); });
  return CloseFile(fd, file, std::move(error));
}

// Threads that write whole small files handed over by the reader; the first
// failure stops them and is kept. Making a file holds its folder's lock, so each
// writer takes its next file from the folder the fewest writers are in: a package's
// folders fill side by side though the archive holds them one after the other.
class FileWriters {
 public:
  FileWriters() {
    const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxWriters);
    for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this] { Work(); });
  }
  // Files still waiting are left unwritten (the unpacking failed).
  ~FileWriters() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    Finish();
  }
  FileWriters(const FileWriters&) = delete;
  FileWriters& operator=(const FileWriters&) = delete;

  // Waits while too many bytes wait; false once a writer has failed.
  bool Write(std::filesystem::path file, std::vector<char> bytes) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return waitingBytes_ < kMaxWaitingBytes || !error_.empty(); });
    if (!error_.empty()) return false;
    waitingBytes_ += bytes.size();
    Folder& folder = folders_[file.parent_path().native()];
    folder.files.push_back({std::move(file), std::move(bytes)});
    ++waitingFiles_;
    work_.notify_one();
    return true;
  }

  // Waits for every file handed over (or stops the rest after a failure); the first failure, or "".
  std::string Finish() {
    {
      std::lock_guard lock(mutex_);
      ending_ = true;
    }
    work_.notify_all();
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
    return error_;
  }

 private:
  struct File {
    std::filesystem::path path;
    std::vector<char> bytes;
  };
  struct Folder {
    std::deque<File> files;
    int writers = 0;
  };

  // With the lock held and a file waiting: the folder to write in next.
  Folder& LeastBusyFolder() {
    Folder* best = nullptr;
    for (auto& [name, folder] : folders_)
      if (!folder.files.empty() && (!best || folder.writers < best->writers)) best = &folder;
    return *best;
  }

  void Work() {
    for (;;) {
      File file;
      Folder* folder = nullptr;
      {
        std::unique_lock lock(mutex_);
        work_.wait(lock, [&] { return waitingFiles_ > 0 || ending_ || stopped_ || !error_.empty(); });
        if (stopped_ || !error_.empty() || waitingFiles_ == 0) return;
        folder = &LeastBusyFolder();
        file = std::move(folder->files.front());
        folder->files.pop_front();
        --waitingFiles_;
        ++folder->writers;
      }
      std::string error;
      if (const int fd = CreateFile(file.path, error); fd >= 0)
        error = CloseFile(fd, file.path, WriteAll(fd, file.bytes.data(), file.bytes.size(), file.path));
      std::lock_guard lock(mutex_);
      --folder->writers;
      waitingBytes_ -= file.bytes.size();
      if (!error.empty() && error_.empty()) error_ = std::move(error);
      room_.notify_one();
      if (!error_.empty()) room_.notify_all(), work_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable work_, room_;
  std::map<std::string, Folder> folders_;  // files waiting, by folder
  std::size_t waitingFiles_ = 0;
  std::size_t waitingBytes_ = 0;
  bool ending_ = false;
  bool stopped_ = false;
  std::string error_;
  std::vector<std::thread> threads_;
};

// What the reader knows of the folder: the folders made and the files handed over.
struct Made {
  std::set<std::string> folders;
  std::set<std::string> files;
};

std::string MakeFoldersOnce(const std::filesystem::path& folder, Made& made) {
  const std::filesystem::path named = folder.has_filename() ? folder : folder.parent_path();  // "images/"
  if (made.folders.count(named.native())) return "";
  std::string error = MakeFolders(named);
  if (error.empty()) made.folders.insert(named.native());
  return error;
}

// A file entry: checked against a second copy, then written by the writers or streamed.
std::string UnpackFile(archive* a, archive_entry* entry, const std::filesystem::path& target, Made& made,
                       std::uint64_t& unpacked, const UnpackLimits& limits, FileWriters& writers) {
  if (!made.files.insert(target.native()).second) return "The archive holds " + target.filename().string() + " twice.";
  if (std::string error = MakeFoldersOnce(target.parent_path(), made); !error.empty()) return error;
  if (!archive_entry_size_is_set(entry) || archive_entry_size(entry) > kSmallFileBytes)
    return StreamEntry(a, target, unpacked, limits);
  std::vector<char> bytes;
  bytes.reserve(static_cast<std::size_t>(archive_entry_size(entry)));
  std::string error = ReadData(a, unpacked, limits, [&](const char* data, std::size_t size) {
    bytes.insert(bytes.end(), data, data + size);
    return std::string();
  });
  if (!error.empty()) return error;
  if (!writers.Write(target, std::move(bytes))) return writers.Finish();
  return "";
}

}  // namespace

std::string UnpackWithLibarchive(const std::filesystem::path& archivePath, const std::filesystem::path& folder,
                                 const UnpackLimits& limits, const std::atomic<bool>* cancel) {
  ArchivePtr a(archive_read_new(), archive_read_free);
  if (!a) return "The archive reader could not be started.";
  archive_read_support_filter_all(a.get());
  archive_read_support_format_tar(a.get());
  if (archive_read_open_filename(a.get(), archivePath.c_str(), 64 * 1024) != ARCHIVE_OK)
    return "The archive cannot be opened: " + ArchiveError(a.get()) + ".";
  std::size_t entries = 0;
  std::uint64_t unpacked = 0;
  Made made;
  FileWriters writers;
  for (;;) {
    if (cancel && cancel->load()) return "The unpacking was cancelled.";
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(a.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (status != ARCHIVE_OK) return "The archive is damaged: " + ArchiveError(a.get()) + ".";
    if (++entries > limits.maxEntries)
      return "The archive holds more than " + std::to_string(limits.maxEntries) + " entries.";
    const char* name = archive_entry_pathname(entry);
    const std::string_view path = name ? name : "";
    if (std::string refusal = RefusalOf(entry, path); !refusal.empty()) return refusal;
    const std::filesystem::path target = folder / std::filesystem::path(std::string(path)).relative_path();
    std::string error = archive_entry_filetype(entry) == AE_IFDIR
                            ? MakeFoldersOnce(target, made)
                            : UnpackFile(a.get(), entry, target, made, unpacked, limits, writers);
    if (!error.empty()) return error;
  }
  if (std::string error = writers.Finish(); !error.empty()) return error;
  if (entries == 0) return "The archive is empty.";
  return "";
}

}  // namespace net
