// Download addresses, and downloads through the network module (see Download.h).
#include "engine/Download.h"

#include <cstring>

#include "engine/NetModule.h"

namespace engine {
namespace {

std::string RefusedAddress(const std::string& url) {
  return "Only file, http and https addresses can be downloaded: " + url + ".";
}

// Besides the characters that never need escaping in a URL, '/' passes too, so FolderUrl keeps the
// separators of the path.
bool IsUnreserved(unsigned char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' ||
         ch == '.' || ch == '_' || ch == '~' || ch == '/';
}

}  // namespace

bool IsDownloadUrl(const std::string& url) {
  for (const char* scheme : {"file://", "http://", "https://"})
    if (url.rfind(scheme, 0) == 0 && url.size() > std::strlen(scheme)) return true;
  return false;
}

// A complete address in `relative` wins over `base`; otherwise one '/' is put between them unless
// `base` already ends in one.
std::string JoinUrl(const std::string& base, const std::string& relative) {
  if (IsDownloadUrl(relative)) return relative;
  if (!base.empty() && base.back() == '/') return base + relative;
  return base + "/" + relative;
}

std::string FolderUrl(const std::filesystem::path& folder) {
  // The error_code overload of absolute() reports failure through `ec` instead of throwing.
  std::error_code ec;
  std::string path = std::filesystem::absolute(folder, ec).lexically_normal().string();
  std::string url = "file://";
  static const char* kHex = "0123456789ABCDEF";
  // Bytes are read as unsigned so that those of UTF-8 letters, 128 and up, still index kHex with 0
  // to 15. A space, 0x20, becomes "%20".
  for (unsigned char ch : path) {
    if (IsUnreserved(ch)) {
      url += static_cast<char>(ch);
    } else {
      url += '%';
      url += kHex[ch >> 4];
      url += kHex[ch & 15];
    }
  }
  if (url.back() != '/') url += '/';
  return url;
}

// The transfers themselves run in the network module; a bad address is refused
// before it is opened. Null, with `error` saying why, when neither can go ahead.
static const NetModuleTable* ModuleFor(const std::string& url, std::string& error) {
  if (!IsDownloadUrl(url)) {
    error = RefusedAddress(url);
    return nullptr;
  }
  return NetModule(error);
}

DownloadResult DownloadToMemory(const std::string& url, std::string& body, const DownloadLimits& limits,
                                DownloadProgress& progress) {
  // Cleared first, so a refused address or an unavailable module leaves no earlier content behind.
  body.clear();
  DownloadResult result;
  const NetModuleTable* module = ModuleFor(url, result.error);
  return module ? module->downloadToMemory(url, body, limits, progress) : result;
}

DownloadResult DownloadToFile(const std::string& url, const std::filesystem::path& file,
                              const DownloadLimits& limits, DownloadProgress& progress) {
  DownloadResult result;
  const NetModuleTable* module = ModuleFor(url, result.error);
  // Without a module, `result` already carries the error that ModuleFor wrote.
  return module ? module->downloadToFile(url, file, limits, progress) : result;
}

}  // namespace engine
