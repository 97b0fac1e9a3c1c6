// The pieces of the network module, each in its own file, gathered into the
// module's table by ModuleEntry.cpp (see engine/NetModule.h).
#pragma once
#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/Download.h"
#include "engine/PackageArchive.h"

namespace net {

engine::DownloadResult CurlDownloadToMemory(const std::string& url, std::string& body,
                                            const engine::DownloadLimits& limits, engine::DownloadProgress& progress);
engine::DownloadResult CurlDownloadToFile(const std::string& url, const std::filesystem::path& file,
                                          const engine::DownloadLimits& limits, engine::DownloadProgress& progress);

std::string UnpackWithLibarchive(const std::filesystem::path& archive, const std::filesystem::path& folder,
                                 const engine::UnpackLimits& limits, const std::atomic<bool>* cancel);

std::string Sha256Of(std::string_view bytes);
std::string Sha256OfFile(const std::filesystem::path& file);
void* Sha256Start();
void Sha256Add(void* context, const char* bytes, std::size_t size);
std::string Sha256Finish(void* context);

}  // namespace net
