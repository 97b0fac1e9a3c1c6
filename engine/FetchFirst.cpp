// The fetcher of a build without threads (see FetchFirst.h).
#include "engine/FetchFirst.h"

namespace engine {
namespace {
Fetcher& Installed() {
  static Fetcher fetcher;
  return fetcher;
}
}  // namespace

void SetFetcher(Fetcher fetcher) { Installed() = std::move(fetcher); }

void FetchFirst(const std::string& url, const DownloadLimits& limits, std::shared_ptr<DownloadProgress> progress,
                FetchDone done) {
  if (!Installed()) {
    done(DownloadResult{"This build cannot fetch " + url + " ahead of reading it.", 0});
    return;
  }
  Installed()(url, limits, std::move(progress), std::move(done));
}

}  // namespace engine
