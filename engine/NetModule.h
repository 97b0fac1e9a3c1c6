// The network module: downloads (libcurl), archive unpacking (libarchive) and
// SHA-256 (libcrypto) are built into motmot-net.so beside the program and opened
// the first time one of them is needed, so that a start loads none of those
// libraries and their long chains of dependencies. The module exports one C
// function, kNetModuleEntry, that returns this table for the version asked for.
// Download.h and PackageArchive.h are the interface the rest of the game uses.
#pragma once
#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Download.h"
#include "engine/PackageArchive.h"

namespace engine {

// Raised with the table's layout changes, so that a module of another build is refused.
inline constexpr int kNetModuleVersion = 2;
inline constexpr const char* kNetModuleEntry = "motmot_net_module";
inline constexpr const char* kNetModuleFileName = "motmot-net.so";

struct NetModuleTable {
  int version;
  DownloadResult (*downloadToMemory)(const std::string& url, std::string& body, const DownloadLimits& limits,
                                     DownloadProgress& progress);
  DownloadResult (*downloadToFile)(const std::string& url, const std::filesystem::path& file,
                                   const DownloadLimits& limits, DownloadProgress& progress);
  std::string (*unpackArchive)(const std::filesystem::path& archive, const std::filesystem::path& folder,
                               const UnpackLimits& limits, const std::atomic<bool>* cancel);
  std::string (*sha256Of)(std::string_view bytes);
  std::string (*sha256OfFile)(const std::filesystem::path& file);
  // SHA-256 of bytes given in pieces: a context from start, fed by add, and
  // freed by finish, which gives the lower-case hex digest.
  void* (*sha256Start)();
  void (*sha256Add)(void* context, const char* bytes, std::size_t size);
  std::string (*sha256Finish)(void* context);
};

// The entry's type: the table, or nullptr when `version` is not the module's.
using NetModuleEntry = const NetModuleTable* (*)(int version);

// Thrown by the checksum functions when the module cannot be opened.
struct NetModuleError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The module's table, opened once on the first call (from any thread); nullptr
// with `error` set to one sentence when it cannot be opened.
const NetModuleTable* NetModule(std::string& error);
// A build that links these functions in (the page, which has no modules to open)
// names its table before the first use; NetModule then gives it.
void UseLinkedNetModule(const NetModuleTable* table);

// Where the module is looked for, in order: $MOTMOT_NET_MODULE alone when set;
// else beside the running program (the build tree), in the installed module folder
// relative to the program (/usr/games/motmot: /usr/lib/motmot), then in the build
// folder (for the test programs).
std::vector<std::filesystem::path> NetModuleCandidates();

struct OpenedNetModule {
  const NetModuleTable* table = nullptr;
  std::string error;  // one sentence when table is null
};
// Opens the first of `candidates` that exists and checks its entry and version
// (NetModule does this once with NetModuleCandidates()).
OpenedNetModule OpenNetModule(const std::vector<std::filesystem::path>& candidates);

}  // namespace engine
