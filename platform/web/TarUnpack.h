// Checked unpacking of a tar archive, plain or gzip-compressed, for the page, which
// links no libarchive: the same checks and sentences as the desktop's network
// module (see engine/PackageArchive.h) over the USTAR entries the package build
// writes (pax and GNU long-name records are read too).
#pragma once
#include <atomic>
#include <filesystem>
#include <string>

#include "engine/PackageArchive.h"

namespace page {

// "" on success, else one sentence; the folder may then hold part of the entries.
std::string UnpackTar(const std::filesystem::path& archive, const std::filesystem::path& folder,
                      const engine::UnpackLimits& limits, const std::atomic<bool>* cancel);

}  // namespace page
