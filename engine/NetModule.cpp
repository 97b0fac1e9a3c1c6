// Finding and opening the network module (see NetModule.h).
#include "engine/NetModule.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>

#include "engine/ProgramFolder.h"

namespace engine {
namespace {

// Named by its file name alone: the sentence is shown in the game.
std::string Describe(const std::filesystem::path& file, const std::string& problem) {
  // Yields a sentence such as "The network module x.so is missing."; `problem` therefore starts
  // with a verb and carries no full stop of its own.
  return "The network module " + file.filename().string() + " " + problem + ".";
}

// dlerror's reason without the path it starts with.
std::string ReasonOf(const std::filesystem::path& file, const char* error) {
  std::string reason = error ? error : "unknown error";
  const std::string prefix = file.string() + ": ";
  // rfind with position 0 tests only the start of the text, so a path that turns up later in the
  // reason stays.
  if (reason.rfind(prefix, 0) == 0) reason.erase(0, prefix.size());
  return reason;
}

OpenedNetModule Refused(void* handle, std::string error) {
  // The handle is null when dlopen itself failed; otherwise the module is unloaded, so no pointer
  // into it may be kept after a refusal.
  if (handle) dlclose(handle);
  return {nullptr, std::move(error)};
}

}  // namespace

std::vector<std::filesystem::path> NetModuleCandidates() {
  // A variable that is set but empty counts as unset.
  if (const char* chosen = std::getenv("MOTMOT_NET_MODULE"); chosen && *chosen) return {chosen};
  std::vector<std::filesystem::path> candidates;
  if (const std::filesystem::path folder = ProgramFolder(); !folder.empty()) {
    candidates.push_back(folder / kNetModuleFileName);
#ifdef MOTMOT_MODULE_FROM_PROGRAM
    // lexically_normal folds ".." steps by text alone, without touching the disk.
    candidates.push_back((folder / MOTMOT_MODULE_FROM_PROGRAM / kNetModuleFileName).lexically_normal());
#endif
  }
#ifdef MOTMOT_NET_MODULE_BUILT
  if (std::find(candidates.begin(), candidates.end(), MOTMOT_NET_MODULE_BUILT) == candidates.end())
    candidates.emplace_back(MOTMOT_NET_MODULE_BUILT);
#endif
  return candidates;
}

OpenedNetModule OpenNetModule(const std::vector<std::filesystem::path>& candidates) {
  for (const std::filesystem::path& file : candidates) {
    std::error_code ec;
    // The error_code overload doesn't throw; a path that can't be examined is passed over like a
    // missing one.
    if (!std::filesystem::exists(file, ec)) continue;
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    // The first file that exists decides: a failure from here on ends the search and later
    // candidates are not tried.
    if (!handle) return Refused(nullptr, Describe(file, "cannot be opened: " + ReasonOf(file, dlerror())));
    auto entry = reinterpret_cast<NetModuleEntry>(dlsym(handle, kNetModuleEntry));
    if (!entry) return Refused(handle, Describe(file, std::string("has no entry ") + kNetModuleEntry));
    const NetModuleTable* table = entry(kNetModuleVersion);
    if (!table || table->version != kNetModuleVersion)
      return Refused(handle, Describe(file, "is not of this build (table version " +
                                                std::to_string(kNetModuleVersion) + " expected)"));
    // The handle stays open on purpose, since the table and its functions live inside the loaded
    // module.
    return {table, ""};
  }
  return {nullptr, Describe(candidates.empty() ? kNetModuleFileName : candidates.front(), "is missing")};
}

namespace {
const NetModuleTable*& LinkedTable() {
  static const NetModuleTable* table = nullptr;
  return table;
}
}  // namespace

void UseLinkedNetModule(const NetModuleTable* table) { LinkedTable() = table; }

const NetModuleTable* NetModule(std::string& error) {
  if (LinkedTable()) return LinkedTable();
  // The static is initialised once even when threads race, and a failure is kept too: later calls
  // give the same error without searching again.
  static const OpenedNetModule opened = OpenNetModule(NetModuleCandidates());
  if (!opened.table) error = opened.error;
  return opened.table;
}

}  // namespace engine
