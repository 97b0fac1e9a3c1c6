// Downloads for a worker thread: a file:// or http(s):// address into memory or
// into a file, with a byte limit, a stall limit (no byte for N seconds), a
// deadline for the whole download (a server that trickles a byte now and then
// never stalls), cancellation from another thread and a progress count. HTTP errors (404 and
// the like), a body larger than the limit, a write that fails (full disk) and a
// network module that cannot be opened (libcurl is there, see NetModule.h) all
// end in a one-sentence error; a partly written file is removed.
#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {

struct DownloadLimits {
  std::uint64_t maxBytes = 0;  // a body larger than this fails the download
  long stallSeconds = 30;      // seconds without a byte after which it fails
  long deadlineSeconds = 600;  // seconds after which it fails however much has come
};

// Shared between the worker that downloads and the thread that watches it.
struct DownloadProgress {
  std::atomic<std::uint64_t> received{0};
  std::atomic<std::uint64_t> expected{0};  // 0 while unknown
  std::atomic<bool> cancel{false};
};

struct DownloadResult {
  std::string error;  // empty on success
  std::uint64_t bytes = 0;
  bool ok() const { return error.empty(); }
};

DownloadResult DownloadToMemory(const std::string& url, std::string& body, const DownloadLimits& limits,
                                DownloadProgress& progress);
// Writes the body to `file` (created or replaced); the file is removed on failure.
DownloadResult DownloadToFile(const std::string& url, const std::filesystem::path& file,
                              const DownloadLimits& limits, DownloadProgress& progress);

// True for the addresses downloads accept: file://, http:// and https://.
bool IsDownloadUrl(const std::string& url);
// `relative` resolved against the folder address `base` ("file:///p/" + "a/b.tgz").
std::string JoinUrl(const std::string& base, const std::string& relative);
// The file:// address of a local folder, ending in '/'.
std::string FolderUrl(const std::filesystem::path& folder);

}  // namespace engine
