// The local push-message channel of the desktop: message files dropped into
// `<data-dir>/inbox/` and the topics this installation is subscribed to, kept in
// `<data-dir>/push-topics.json` so that `motmot push` can see them.
//
// A message file holds one JSON object: {"topic": "freecoins", "data": {"freecoins": "50"}}
// (data values are texts).
//
// InboxWatch lets the thread reading the inbox sleep until a file lands in it
// (inotify), instead of looking every so often.
#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/Cloud.h"

namespace desktop {

// Message files larger than this are refused.
inline constexpr std::size_t kMaxPushMessageBytes = 64 * 1024;

struct PushMessage {
  std::string topic;
  engine::MessageData data;
};

std::filesystem::path InboxDirectory(const std::filesystem::path& dataDir);
std::filesystem::path TopicsFile(const std::filesystem::path& dataDir);

// A topic name: 1 to 900 of the letters, digits and "-_.~%".
bool IsValidTopic(std::string_view topic);

// nullopt when the text is not a message object of the shape above.
std::optional<PushMessage> ParsePushMessage(std::string_view text);
// The message as one line of JSON; nullopt when a text is not valid UTF-8.
std::optional<std::string> FormatPushMessage(const PushMessage& message);

// The subscribed topics: empty when the file does not exist yet, nullopt when it
// cannot be read or does not hold a list of topics.
std::optional<std::set<std::string>> ReadSubscribedTopics(const std::filesystem::path& dataDir);
// Replaces the stored topics atomically; false (with `error` set) on failure.
bool WriteSubscribedTopics(const std::filesystem::path& dataDir, const std::set<std::string>& topics,
                           std::string& error);

// Waits for files to arrive in a folder: with inotify when the folder can be
// watched, else (no folder yet, no watches left) by waking every `fallback`.
class InboxWatch {
 public:
  explicit InboxWatch(std::filesystem::path folder, std::chrono::milliseconds fallback);
  ~InboxWatch();
  InboxWatch(const InboxWatch&) = delete;
  InboxWatch& operator=(const InboxWatch&) = delete;

  // Blocks until a file was written or moved into the folder, the fallback time
  // passed while the folder is not watched, or Stop(); false once stopped.
  bool Wait();
  // Ends the current and every later Wait() (any thread).
  void Stop();
  // Whether changes are seen as they happen (else at the fallback interval).
  bool Watching() const { return watch_ >= 0; }

 private:
  void TryWatch();
  void Drain();

  std::filesystem::path folder_;
  std::chrono::milliseconds fallback_;
  int inotify_ = -1;
  int watch_ = -1;
  int stop_ = -1;  // eventfd: readable once stopped
  std::atomic<bool> stopped_ = false;
};

}  // namespace desktop
