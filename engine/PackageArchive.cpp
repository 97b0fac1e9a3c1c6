// Checked unpacking with libarchive and SHA-256 with OpenSSL (see PackageArchive.h).
#include "engine/PackageArchive.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>

namespace engine {
namespace {

using ArchivePtr = std::unique_ptr<archive, decltype(&archive_read_free)>;

std::string ArchiveError(archive* a) {
  const char* message = archive_error_string(a);
  return message ? message : "unknown error";
}

// Why an entry may not be unpacked, or "" when it may.
std::string RefusalOf(archive_entry* entry, std::string_view path) {
  const std::string shown(path.substr(0, 200));
  if (!IsSafeEntryPath(path)) return "The archive holds an entry with an unsafe path: \"" + shown + "\".";
  if (archive_entry_hardlink(entry) || archive_entry_symlink(entry))
    return "The archive holds a link: \"" + shown + "\".";
  const auto type = archive_entry_filetype(entry);
  if (type != AE_IFREG && type != AE_IFDIR)
    return "The archive holds an entry that is neither a file nor a folder: \"" + shown + "\".";
  return "";
}

std::string MakeFolders(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return "Could not create " + folder.string() + ": " + ec.message() + ".";
  return "";
}

// Copies the entry's data into a new file; counts the bytes against the limit.
std::string WriteEntry(archive* a, const std::filesystem::path& file, std::uint64_t& unpacked,
                       const UnpackLimits& limits) {
  if (std::string error = MakeFolders(file.parent_path()); !error.empty()) return error;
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
    unpacked += static_cast<std::uint64_t>(n);
    if (unpacked > limits.maxBytes) {
      error = "The archive unpacks to more than " + std::to_string(limits.maxBytes / (1024 * 1024)) + " MiB.";
      break;
    }
    for (la_ssize_t done = 0; done < n && error.empty();) {
      const ssize_t w = ::write(fd, buffer.data() + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) error = "Could not write " + file.string() + ": " + std::strerror(errno) + ".";
      else done += w;
    }
    if (!error.empty()) break;
  }
  if (::close(fd) != 0 && error.empty()) error = "Could not write " + file.string() + ": " + std::strerror(errno) + ".";
  return error;
}

std::string ToHex(const unsigned char* digest, unsigned int length) {
  static const char* kHex = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

}  // namespace

bool IsSafeEntryPath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
      path.find('\0') != std::string_view::npos)
    return false;
  if (path.back() == '/') path.remove_suffix(1);  // folders may end in '/'
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

std::string UnpackArchive(const std::filesystem::path& archivePath, const std::filesystem::path& folder,
                          const UnpackLimits& limits, const std::atomic<bool>* cancel) {
  ArchivePtr a(archive_read_new(), archive_read_free);
  if (!a) return "The archive reader could not be started.";
  archive_read_support_filter_all(a.get());
  archive_read_support_format_tar(a.get());
  if (archive_read_open_filename(a.get(), archivePath.c_str(), 64 * 1024) != ARCHIVE_OK)
    return "The archive cannot be opened: " + ArchiveError(a.get()) + ".";
  std::size_t entries = 0;
  std::uint64_t unpacked = 0;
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
    std::string error = archive_entry_filetype(entry) == AE_IFDIR ? MakeFolders(target)
                                                                  : WriteEntry(a.get(), target, unpacked, limits);
    if (!error.empty()) return error;
  }
  if (entries == 0) return "The archive is empty.";
  return "";
}

std::string Sha256Of(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
  return ToHex(digest.data(), length);
}

std::string Sha256OfFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return "";
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return "";
  std::array<char, 64 * 1024> buffer;
  while (in) {
    in.read(buffer.data(), buffer.size());
    if (in.gcount() > 0) EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) return "";
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(ctx.get(), digest.data(), &length);
  return ToHex(digest.data(), length);
}

}  // namespace engine
