// Unpacking and checksums through the network module (see PackageArchive.h); the
// entry path check is in EntryPath.cpp.
#include "engine/PackageArchive.h"

#include <utility>

#include "engine/NetModule.h"

namespace engine {
namespace {

// Throws when the module cannot be opened, because an empty digest from Sha256OfFile already means
// a file that cannot be read.
const NetModuleTable& ModuleForChecksum() {
  std::string error;
  const NetModuleTable* module = NetModule(error);
  if (!module) throw NetModuleError(error);
  return *module;
}

}  // namespace

std::string UnpackArchive(const std::filesystem::path& archive, const std::filesystem::path& folder,
                          const UnpackLimits& limits, const std::atomic<bool>* cancel) {
  std::string error;
  const NetModuleTable* module = NetModule(error);
  // Without the module nothing is unpacked, and its load error is returned as the sentence for the
  // caller.
  return module ? module->unpackArchive(archive, folder, limits, cancel) : error;
}

std::string Sha256Of(std::string_view bytes) { return ModuleForChecksum().sha256Of(bytes); }

std::string Sha256OfFile(const std::filesystem::path& file) { return ModuleForChecksum().sha256OfFile(file); }

// module_ is declared before context_, so it is set by the time sha256Start is called through it.
Sha256Stream::Sha256Stream() : module_(&ModuleForChecksum()), context_(module_->sha256Start()) {}

Sha256Stream::~Sha256Stream() {
  // After Finish() the context is null, so it is not finished a second time here.
  if (context_) module_->sha256Finish(context_);
}

void Sha256Stream::Add(std::string_view bytes) { module_->sha256Add(context_, bytes.data(), bytes.size()); }

std::string Sha256Stream::Finish() { return module_->sha256Finish(std::exchange(context_, nullptr)); }

}  // namespace engine
