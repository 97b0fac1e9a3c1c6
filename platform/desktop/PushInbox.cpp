// Message and subscription files of the desktop push channel.
#include "platform/desktop/PushInbox.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdint>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/desktop/DesktopFiles.h"

namespace desktop {
namespace {

// Checks, reads and writes the JSON files of the push channel and lets a thread sleep until its
// inbox changes. Messages and topic lists are accepted whole or not at all, and both the game and
// the push command can use the same functions. The watch joins two descriptors in one poll,
// inotify for the folder and an eventfd for stopping. The waiting thread owns the watch state; the
// stop flag and the eventfd are what another thread may touch.
constexpr std::size_t kMaxTopicLength = 900;
constexpr std::size_t kMaxTopicsFileBytes = 256 * 1024;

// Plain ASCII ranges keep the result independent of the locale.
bool IsTopicCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~' || c == '%';
}

std::optional<nlohmann::json> ParseJson(std::string_view text) {
  // With exceptions switched off, the parser marks bad text as a discarded value instead of
  // throwing.
  nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

}  // namespace

std::filesystem::path InboxDirectory(const std::filesystem::path& dataDir) { return dataDir / "inbox"; }
std::filesystem::path TopicsFile(const std::filesystem::path& dataDir) { return dataDir / "push-topics.json"; }

bool IsValidTopic(std::string_view topic) {
  if (topic.empty() || topic.size() > kMaxTopicLength) return false;
  for (char c : topic)
    if (!IsTopicCharacter(c)) return false;
  return true;
}

std::optional<PushMessage> ParsePushMessage(std::string_view text) {
  // The JSON reader stops at a NUL byte; a message with one is refused whole.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  std::optional<nlohmann::json> json = ParseJson(text);
  if (!json || !json->is_object()) return std::nullopt;
  auto topic = json->find("topic");
  auto data = json->find("data");
  if (topic == json->end() || !topic->is_string() || data == json->end() || !data->is_object()) return std::nullopt;
  PushMessage message;
  message.topic = topic->get<std::string>();
  if (!IsValidTopic(message.topic)) return std::nullopt;
  for (const auto& [key, value] : data->items()) {
    // One value that is not a text refuses the whole message: {"coins": "50"} passes, {"coins":
    // 50} does not.
    if (key.empty() || !value.is_string()) return std::nullopt;
    message.data[key] = value.get<std::string>();
  }
  return message;
}

std::optional<std::string> FormatPushMessage(const PushMessage& message) {
  nlohmann::ordered_json json;
  json["topic"] = message.topic;
  json["data"] = nlohmann::ordered_json::object();
  for (const auto& [key, value] : message.data) json["data"][key] = value;
  // Setting the strings does not check their encoding; dump does, and throws type_error on invalid
  // UTF-8.
  try {
    return json.dump();
  } catch (const nlohmann::json::type_error&) {
    return std::nullopt;
  }
}

std::optional<std::set<std::string>> ReadSubscribedTopics(const std::filesystem::path& dataDir) {
  const std::filesystem::path file = TopicsFile(dataDir);
  std::error_code ec;
  // Only a file known to be missing counts as no subscriptions. If the check itself fails, the
  // read below decides.
  if (!std::filesystem::exists(file, ec) && !ec) return std::set<std::string>();
  std::optional<std::string> text = ReadSmallFile(file, kMaxTopicsFileBytes);
  if (!text) return std::nullopt;
  std::optional<nlohmann::json> json = ParseJson(*text);
  if (!json || !json->is_object() || !json->contains("topics") || !(*json)["topics"].is_array()) return std::nullopt;
  std::set<std::string> topics;
  for (const auto& topic : (*json)["topics"]) {
    // A single bad entry makes the list unreadable, so a caller does not take part of it for the
    // whole.
    if (!topic.is_string() || !IsValidTopic(topic.get<std::string>())) return std::nullopt;
    topics.insert(topic.get<std::string>());
  }
  return topics;
}

bool WriteSubscribedTopics(const std::filesystem::path& dataDir, const std::set<std::string>& topics,
                           std::string& error) {
  nlohmann::json json = {{"topics", topics}};
  return WriteFileAtomically(TopicsFile(dataDir), json.dump(2) + "\n", error);
}

InboxWatch::InboxWatch(std::filesystem::path folder, std::chrono::milliseconds fallback)
    : folder_(std::move(folder)), fallback_(fallback) {
  // Non-blocking mode lets Drain read until nothing is left without getting stuck. The
  // close-on-exec flag keeps the descriptor out of started programs.
  inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  stop_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  TryWatch();
}

// Closing an inotify descriptor that holds a watch waits for the kernel to let go
// of it (often over 10 ms); nothing needs that to finish, so a quitting game does
// not wait for it: the descriptor is closed on a thread of its own.
InboxWatch::~InboxWatch() {
  if (inotify_ >= 0) std::thread([fd = inotify_] { close(fd); }).detach();
  if (stop_ >= 0) close(stop_);
}

void InboxWatch::TryWatch() {
  if (inotify_ < 0 || watch_ >= 0) return;
  // A finished write, a file renamed in, and the folder itself going away.
  watch_ = inotify_add_watch(inotify_, folder_.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                                                             IN_ONLYDIR);
}

// Reads every pending event; a folder that went away is watched again once it is back.
void InboxWatch::Drain() {
  alignas(inotify_event) char buffer[4096];
  ssize_t got;
  while ((got = read(inotify_, buffer, sizeof buffer)) > 0) {
    // Events vary in length: each header is followed by `len` bytes of name, so the step must add
    // both.
    for (char* at = buffer; at < buffer + got;) {
      auto* event = reinterpret_cast<inotify_event*>(at);
      if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
        // A moved folder would still be watched at its new place, so the watch is removed and the
        // original path can be watched again. After IN_IGNORED the kernel has already dropped the
        // watch.
        if (watch_ >= 0 && !(event->mask & IN_IGNORED)) inotify_rm_watch(inotify_, watch_);
        watch_ = -1;
      }
      at += sizeof(inotify_event) + event->len;
    }
  }
}

// True means "look into the folder again", not that a file is there: a timeout or an unrelated
// event also returns it.
bool InboxWatch::Wait() {
  if (!Watching()) {
    // Files may have landed before the watch began: the caller looks once more first.
    TryWatch();
    if (Watching()) return !stopped_;
  }
  // poll skips negative descriptors, so a failed inotify or eventfd needs no case of its own.
  pollfd fds[2] = {{stop_, POLLIN, 0}, {inotify_, POLLIN, 0}};
  // Without a stop signal to wait on, the flag is looked at every fallback interval.
  int timeout = Watching() && stop_ >= 0 ? -1 : static_cast<int>(fallback_.count());
  if (poll(fds, 2, timeout) > 0 && (fds[1].revents & POLLIN)) Drain();
  return !stopped_;
}

void InboxWatch::Stop() {
  // The flag is set before the wake-up, so the woken thread sees it. The eventfd is not read
  // anywhere here and stays readable, which makes later waits return at once.
  stopped_ = true;
  std::uint64_t one = 1;
  if (stop_ >= 0) (void)!write(stop_, &one, sizeof one);
}

}  // namespace desktop
