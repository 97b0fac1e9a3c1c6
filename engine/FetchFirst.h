// Downloads for a build whose work cannot wait for them on another thread (the
// page, whose one thread must never block): the browser fetches the address first,
// with the limits and progress of Download.h, and keeps its bytes for the next
// DownloadToMemory or DownloadToFile of that address, which then serve them at once.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/Download.h"

namespace engine {

using FetchDone = std::function<void(const DownloadResult& result)>;
using Fetcher = std::function<void(const std::string& url, const DownloadLimits& limits,
                                   std::shared_ptr<DownloadProgress> progress, FetchDone done)>;

// The page installs its fetcher at start.
void SetFetcher(Fetcher fetcher);
// Fetches `url` and calls `done` on the main thread with the outcome; without a
// fetcher, `done` is called at once with a failure.
void FetchFirst(const std::string& url, const DownloadLimits& limits, std::shared_ptr<DownloadProgress> progress,
                FetchDone done);

}  // namespace engine
