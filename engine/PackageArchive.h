// Reading downloaded archives: a tar archive (compressed or not) is unpacked into
// an empty folder after checking every entry: only plain files and folders with
// relative paths that stay inside the folder (no absolute path, no "..", no link,
// no device), at most a number of entries and of unpacked bytes. Also the SHA-256
// of a file, to check a download against its index. libarchive and libcrypto do
// the work inside the network module (NetModule.h).
#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

struct NetModuleTable;

struct UnpackLimits {
  std::uint64_t maxBytes = 64ull * 1024 * 1024;
  std::size_t maxEntries = 5000;
};

// True for a relative entry path made of plain names ("images/12.png"; no "/a",
// "a/../b", "a\b", empty parts or NUL).
bool IsSafeEntryPath(std::string_view path);

// Unpacks `archive` into the existing folder `folder`. Returns "" on success,
// else a sentence saying what was wrong; on failure the folder may hold part of
// the entries (the caller removes it). `cancel`, when set, stops between entries.
std::string UnpackArchive(const std::filesystem::path& archive, const std::filesystem::path& folder,
                          const UnpackLimits& limits, const std::atomic<bool>* cancel = nullptr);

// Lower-case hex SHA-256 of the file's bytes; "" when it cannot be read. Both
// checksums throw NetModuleError (NetModule.h) when the module cannot be opened.
std::string Sha256OfFile(const std::filesystem::path& file);
// Lower-case hex SHA-256 of `bytes`.
std::string Sha256Of(std::string_view bytes);

// Lower-case hex SHA-256 of bytes handed over in pieces, for what is too large to
// hold at once. Throws NetModuleError when the module cannot be opened.
class Sha256Stream {
 public:
  Sha256Stream();
  ~Sha256Stream();
  Sha256Stream(const Sha256Stream&) = delete;
  Sha256Stream& operator=(const Sha256Stream&) = delete;

  void Add(std::string_view bytes);
  // The digest of every piece added; the stream takes no more after it.
  std::string Finish();

 private:
  const NetModuleTable* module_;
  void* context_;
};

}  // namespace engine
