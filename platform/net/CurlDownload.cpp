// Downloads with libcurl, inside the network module (see engine/Download.h). The
// address was checked on the engine side (file://, http:// or https://); libcurl
// is told to use those protocols only all the same.
#include "platform/net/NetParts.h"

#include <curl/curl.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>

namespace net {

using engine::DownloadLimits;
using engine::DownloadProgress;
using engine::DownloadResult;

namespace {

// The flag makes the global set-up run one time even when several threads start downloads
// together; late callers wait until it is done.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What the write callback hands the body to; returns false to stop with `error` set.
struct Transfer {
  const DownloadLimits* limits;
  // The caller's object, used while the transfer runs: the callbacks store the byte counts in it
  // and read the cancel flag from it.
  DownloadProgress* progress;
  std::function<bool(const char*, std::size_t)> sink;
  std::chrono::steady_clock::time_point deadline;
  // Filled when a limit stops the transfer; left empty on a cancel or a failed sink, so that Run
  // looks elsewhere for the reason.
  std::string error;
};

// Returning fewer bytes than were given makes libcurl end with CURLE_WRITE_ERROR. The limit is
// checked before the sink runs: with maxBytes 1000 and 900 received, a piece of 100 passes, while
// one of 101 is refused whole.
std::size_t OnData(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  const std::uint64_t total = transfer->progress->received.load() + bytes;
  if (total > transfer->limits->maxBytes) {
    transfer->error = "The download is larger than the " + std::to_string(transfer->limits->maxBytes) +
                      " bytes announced.";
    return 0;
  }
  if (!transfer->sink(data, bytes)) return 0;
  // Counted only once the sink took the piece, so a refused piece never shows in the result's byte
  // count.
  transfer->progress->received = total;
  return bytes;
}

// libcurl calls this at least once a second, data or not: the cancel flag and the
// deadline are checked here.
int OnProgress(void* user, curl_off_t total, curl_off_t, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<Transfer*>(user);
  // libcurl passes 0 while the size is unknown; expected then keeps the 0 set by Run.
  if (total > 0) transfer->progress->expected = static_cast<std::uint64_t>(total);
  // A nonzero return ends the transfer with CURLE_ABORTED_BY_CALLBACK. No text is set here, so
  // DescribeFailure reports the cancel; the deadline below ends with the same code but leaves its
  // own text.
  if (transfer->progress->cancel.load()) return 1;
  if (std::chrono::steady_clock::now() < transfer->deadline) return 0;
  transfer->error = "The download took longer than " + std::to_string(transfer->limits->deadlineSeconds) + " seconds.";
  return 1;
}

std::string DescribeFailure(CURLcode code, CURL* curl, const std::string& url, const char* detail) {
  // CURLOPT_FAILONERROR turns statuses of 400 and above into this code, so a 404 page is not taken
  // for the download.
  if (code == CURLE_HTTP_RETURNED_ERROR) {
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return "The server answered " + std::to_string(status) + " for " + url + ".";
  }
  if (code == CURLE_OPERATION_TIMEDOUT) return "The download stalled: no data came for a while.";
  if (code == CURLE_PARTIAL_FILE) return "The download is incomplete: the connection closed early.";
  if (code == CURLE_ABORTED_BY_CALLBACK) return "The download was cancelled.";
  if (code == CURLE_FILE_COULDNT_READ_FILE) return "Could not read " + url + ".";
  std::string message = "The download of " + url + " failed: " + curl_easy_strerror(code);
  if (detail && *detail) message += std::string(" (") + detail + ")";
  return message + ".";
}

// Runs one transfer on the calling thread. The counters start again from 0 but the cancel flag is
// left as it is, so one raised beforehand still stops the transfer.
DownloadResult Run(const std::string& url, const DownloadLimits& limits, DownloadProgress& progress,
                   std::function<bool(const char*, std::size_t)> sink, std::string* sinkError) {
  DownloadResult result;
  InitCurlOnce();
  progress.received = 0;
  progress.expected = 0;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) {
    result.error = "The download could not be started.";
    return result;
  }
  // The deadline covers the whole transfer, connecting and redirects included. The callbacks hold
  // a pointer to this local, which is valid because curl_easy_perform returns only when the
  // transfer is over.
  Transfer transfer{&limits, &progress, std::move(sink),
                    std::chrono::steady_clock::now() + std::chrono::seconds(limits.deadlineSeconds), {}};
  char detail[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "file,http,https");
  // Narrower than the list above: a server must not be able to redirect a download to a local
  // file.
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  // Keeps libcurl from using signals for its timeouts, which does not go with several threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, limits.stallSeconds);
  // Together with the time below: less than 1 byte a second for stallSeconds ends in
  // CURLE_OPERATION_TIMEDOUT.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, limits.stallSeconds);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnData);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
  // Progress calls are off by default; without this line neither the cancel flag nor the deadline
  // would be looked at.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);
  const CURLcode code = curl_easy_perform(c);
  result.bytes = progress.received;
  if (code == CURLE_OK) return result;
  // The most exact reason wins: a callback's own text, then the sink's, then what libcurl's code
  // tells.
  if (!transfer.error.empty())
    result.error = transfer.error;
  else if (code == CURLE_WRITE_ERROR && sinkError && !sinkError->empty())
    result.error = *sinkError;
  else
    result.error = DescribeFailure(code, c, url, detail);
  return result;
}

}  // namespace

// On failure the body keeps the part that had arrived, so check the result before using it.
DownloadResult CurlDownloadToMemory(const std::string& url, std::string& body, const DownloadLimits& limits,
                                    DownloadProgress& progress) {
  body.clear();
  return Run(url, limits, progress, [&body](const char* data, std::size_t n) {
    body.append(data, n);
    return true;
  }, nullptr);
}

DownloadResult CurlDownloadToFile(const std::string& url, const std::filesystem::path& file,
                                  const DownloadLimits& limits, DownloadProgress& progress) {
  std::unique_ptr<std::FILE, decltype(&std::fclose)> out(std::fopen(file.c_str(), "wb"), std::fclose);
  DownloadResult result;
  if (!out) {
    result.error = "Could not create " + file.string() + ": " + std::strerror(errno) + ".";
    return result;
  }
  std::string writeError;
  auto writeFailed = [&](int err) {
    writeError = "Could not write the download to " + file.string() + ": " + std::strerror(err) + ".";
    return false;
  };
  result = Run(url, limits, progress, [&](const char* data, std::size_t n) {
    if (std::fwrite(data, 1, n, out.get()) != n) return writeFailed(errno);
    return true;
  }, &writeError);
  // fwrite may leave data in the stdio buffer, so a full disk can show up only here.
  if (result.ok() && (std::fflush(out.get()) != 0 || std::ferror(out.get()))) {
    writeFailed(errno);
    result.error = writeError;
  }
  // fclose stands first in the condition so that the file is closed after a failed download too;
  // release() keeps the deleter from closing it a second time.
  if (std::fclose(out.release()) != 0 && result.ok()) {
    writeFailed(errno);
    result.error = writeError;
  }
  if (!result.ok()) {
    // With an error code the removal cannot throw, and the download's own error is the one
    // returned.
    std::error_code ec;
    std::filesystem::remove(file, ec);
  }
  return result;
}

}  // namespace net
