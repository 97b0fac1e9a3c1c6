// The local push-message channel of the desktop: message files dropped into
// `<data-dir>/inbox/` and the topics this installation is subscribed to, kept in
// `<data-dir>/push-topics.json` so that `motmot push` can see them.
//
// A message file holds one JSON object: {"topic": "freecoins", "data": {"freecoins": "50"}}
// (data values are texts).
#pragma once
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

}  // namespace desktop
