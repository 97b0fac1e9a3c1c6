// The page's downloads and network functions (see PageNet.h).
#include "platform/web/PageNet.h"

#include <emscripten.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "engine/Engine.h"
#include "engine/FetchFirst.h"
#include "engine/NetModule.h"
#include "platform/web/Sha256.h"
#include "platform/web/TarUnpack.h"

namespace page {
namespace {

// Splits a download into a fetch by the browser and a later read by the engine. StartFetch files
// the request in Running() under a new id, which the page's script passes back to
// motmot_fetch_progress and motmot_fetch_done. The latter moves the outcome to KeptBytes() and
// posts the callback to the main thread. ToMemory and ToFile, reached through kTable, then take
// the bytes by address without touching the network, so an address has to be fetched before it is
// read, and one fetch serves one read.
struct Fetch {
  std::string url;
  std::shared_ptr<engine::DownloadProgress> progress;
  engine::FetchDone done;
};

// A failed fetch is kept as well, with its error and no bytes, so the download that reads it
// reports the real reason.
struct Kept {
  engine::DownloadResult result;
  std::string bytes;
};

// Holds a fetch from StartFetch until motmot_fetch_done; an id not found here has ended.
std::map<int, Fetch>& Running() {
  static std::map<int, Fetch> running;
  return running;
}

// What the browser fetched, by address, until a download reads it.
std::map<std::string, Kept>& KeptBytes() {
  static std::map<std::string, Kept> kept;
  return kept;
}

EM_JS(void, page_fetch, (int id, const char* url, double maxBytes, double stallSeconds, double deadlineSeconds), {
  Module.motmotFetch(id, UTF8ToString(url), maxBytes, stallSeconds, deadlineSeconds);
});

void StartFetch(const std::string& url, const engine::DownloadLimits& limits,
                std::shared_ptr<engine::DownloadProgress> progress, engine::FetchDone done) {
  static int serial = 0;
  const int id = ++serial;
  // Filed before page_fetch is called, so that a report from the script finds its entry however
  // early it comes.
  Running()[id] = Fetch{url, std::move(progress), std::move(done)};
  page_fetch(id, url.c_str(), static_cast<double>(limits.maxBytes), static_cast<double>(limits.stallSeconds),
             static_cast<double>(limits.deadlineSeconds));
}

engine::DownloadResult Take(const std::string& url, std::string& body) {
  auto kept = KeptBytes().find(url);
  // Also the answer to a second read of the same address, since the first one erases the entry
  // below.
  if (kept == KeptBytes().end()) return {"The page did not fetch " + url + " before reading it.", 0};
  engine::DownloadResult result = kept->second.result;
  body = std::move(kept->second.bytes);
  KeptBytes().erase(kept);
  return result;
}

engine::DownloadResult ToMemory(const std::string& url, std::string& body, const engine::DownloadLimits& limits,
                                engine::DownloadProgress& progress) {
  engine::DownloadResult result = Take(url, body);
  // The reader brings its own limits, which may be tighter than those the fetch was started with.
  if (result.ok() && body.size() > limits.maxBytes) {
    body.clear();
    return {"The download is larger than " + std::to_string(limits.maxBytes) + " bytes: " + url + ".", 0};
  }
  progress.received = result.bytes;
  return result;
}

engine::DownloadResult ToFile(const std::string& url, const std::filesystem::path& file,
                              const engine::DownloadLimits& limits, engine::DownloadProgress& progress) {
  std::string body;
  engine::DownloadResult result = ToMemory(url, body, limits, progress);
  if (!result.ok()) return result;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(body.data(), static_cast<std::streamsize>(body.size()));
  out.close();
  // Buffered bytes may fail to be written only at close, so the stream is tested after it; a
  // partial file is then removed.
  if (!out) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return {"Could not write " + file.filename().string() + ": the browser's storage is full.", 0};
  }
  return result;
}

std::string Sha256OfFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return "";
  Sha256 sha;
  std::string chunk(64 * 1024, '\0');
  // The last chunk is usually short, which makes read() fail although gcount() bytes did arrive:
  // 100000 bytes come as 65536, then 34464, and the next read gives 0 and ends the loop.
  while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0)
    sha.Add(std::string_view(chunk.data(), static_cast<std::size_t>(in.gcount())));
  return sha.HexDigest();
}

// The entries are matched by position, so their order must be that of the fields of
// NetModuleTable.
constexpr engine::NetModuleTable kTable{engine::kNetModuleVersion, ToMemory, ToFile, UnpackTar, Sha256Hex, Sha256OfFile};

}  // namespace

void InstallPageNet() {
  engine::UseLinkedNetModule(&kTable);
  engine::SetFetcher(StartFetch);
}

}  // namespace page

// Called by the page's script as bytes arrive; a non-zero answer cancels the fetch.
extern "C" EMSCRIPTEN_KEEPALIVE int motmot_fetch_progress(int id, double received, double expected) {
  auto fetch = page::Running().find(id);
  if (fetch == page::Running().end()) return 1;
  fetch->second.progress->received = static_cast<std::uint64_t>(received);
  fetch->second.progress->expected = static_cast<std::uint64_t>(expected);
  return fetch->second.progress->cancel ? 1 : 0;
}

// Called by the page's script when a fetch ends: its bytes, or the sentence saying why it failed.
extern "C" EMSCRIPTEN_KEEPALIVE void motmot_fetch_done(int id, const char* bytes, int length, const char* error) {
  auto fetch = page::Running().find(id);
  if (fetch == page::Running().end()) return;
  // Moved out before the erase, which destroys the map's entry and would take the callback with
  // it.
  page::Fetch done = std::move(fetch->second);
  page::Running().erase(fetch);
  page::Kept kept;
  // A null error means success; `bytes` and `length` are read only in that case.
  kept.result.error = error ? error : "";
  if (kept.result.ok()) {
    kept.bytes.assign(bytes, static_cast<std::size_t>(length));
    kept.result.bytes = kept.bytes.size();
  }
  // Copied because the next line moves `kept` away, while the callback still needs the result.
  const engine::DownloadResult result = kept.result;
  // Stored before the callback is posted, so the callback can read the download at once. A later
  // fetch of the same address replaces bytes nobody has read.
  page::KeptBytes()[done.url] = std::move(kept);
  // Handled in the next frame, like any work handed to the main thread.
  engine::Engine::Get().PostToMainThread([done = std::move(done.done), result] { done(result); });
}
