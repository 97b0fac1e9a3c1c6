// Checked unpacking with libarchive, inside the network module (see
// engine/PackageArchive.h): every entry is checked before anything is written.
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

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

std::string MakeFolders(const std::filesystem::path& folder) {
  std::error_code ec;
  // A folder that already exists is no error here, so several files may ask for the same parent.
  std::filesystem::create_directories(folder, ec);
  if (ec) return "Could not create " + folder.string() + ": " + ec.message() + ".";
  return "";
}

// Copies the entry's data into a new file; counts the bytes against the limit.
std::string WriteEntry(archive* a, const std::filesystem::path& file, std::uint64_t& unpacked,
                       const UnpackLimits& limits) {
  // An archive may list a file without listing its folder first.
  if (std::string error = MakeFolders(file.parent_path()); !error.empty()) return error;
  // O_EXCL demands a new file, and O_NOFOLLOW refuses a link as the last part of the path. An
  // existing file is reported as a duplicate entry, which holds only if the folder was empty at
  // the start.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == EEXIST) return "The archive holds " + file.filename().string() + " twice.";
    return "Could not create " + file.string() + ": " + std::strerror(errno) + ".";
  }
  std::array<char, 64 * 1024> buffer;
  std::string error;
  for (;;) {
    const la_ssize_t n = archive_read_data(a, buffer.data(), buffer.size());
    if (n == 0) break;
    if (n < 0) {
      error = "The archive is damaged: " + ArchiveError(a) + ".";
      break;
    }
    // The bytes really unpacked are counted, not the size the header claims, and before they are
    // written. With a limit of 100 MiB, an entry of 80 MiB followed by one of 30 MiB fails inside
    // the second.
    unpacked += static_cast<std::uint64_t>(n);
    if (unpacked > limits.maxBytes) {
      error = "The archive unpacks to more than " + std::to_string(limits.maxBytes / (1024 * 1024)) + " MiB.";
      break;
    }
    for (la_ssize_t done = 0; done < n && error.empty();) {
      const ssize_t w = ::write(fd, buffer.data() + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      // A write of zero bytes counts as a failure too, as the loop would otherwise make no
      // progress.
      if (w <= 0) error = "Could not write " + file.string() + ": " + std::strerror(errno) + ".";
      else done += w;
    }
    if (!error.empty()) break;
  }
  // Closing can report a delayed write error; an earlier error keeps its text.
  if (::close(fd) != 0 && error.empty()) error = "Could not write " + file.string() + ": " + std::strerror(errno) + ".";
  return error;
}

}  // namespace

std::string UnpackWithLibarchive(const std::filesystem::path& archivePath, const std::filesystem::path& folder,
                                 const UnpackLimits& limits, const std::atomic<bool>* cancel) {
  // The pointer frees the reader on each of the early returns below.
  ArchivePtr a(archive_read_new(), archive_read_free);
  if (!a) return "The archive reader could not be started.";
  // Any compression libarchive knows is accepted, but tar is the only container format enabled.
  archive_read_support_filter_all(a.get());
  archive_read_support_format_tar(a.get());
  if (archive_read_open_filename(a.get(), archivePath.c_str(), 64 * 1024) != ARCHIVE_OK)
    return "The archive cannot be opened: " + ArchiveError(a.get()) + ".";
  std::size_t entries = 0;
  std::uint64_t unpacked = 0;
  for (;;) {
    // Cancelling is noticed between entries, so a large file is finished first. A null pointer
    // means the run cannot be cancelled.
    if (cancel && cancel->load()) return "The unpacking was cancelled.";
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(a.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    // Warnings from libarchive also end the run, since anything but a plain OK is treated as
    // damage.
    if (status != ARCHIVE_OK) return "The archive is damaged: " + ArchiveError(a.get()) + ".";
    // Folders count as well; with a limit of 3, the fourth header ends the run.
    if (++entries > limits.maxEntries)
      return "The archive holds more than " + std::to_string(limits.maxEntries) + " entries.";
    const char* name = archive_entry_pathname(entry);
    const std::string_view path = name ? name : "";
    if (std::string refusal = RefusalOf(entry, path); !refusal.empty()) return refusal;
    // Joining a path with an absolute one would discard `folder`, so the root is taken off first.
    const std::filesystem::path target = folder / std::filesystem::path(std::string(path)).relative_path();
    std::string error = archive_entry_filetype(entry) == AE_IFDIR ? MakeFolders(target)
                                                                  : WriteEntry(a.get(), target, unpacked, limits);
    if (!error.empty()) return error;
  }
  // An archive without entries is an error, so success means that at least one entry was handled.
  if (entries == 0) return "The archive is empty.";
  return "";
}

}  // namespace net
