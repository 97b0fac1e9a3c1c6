// Message and subscription files of the desktop push channel.
#include "platform/desktop/PushInbox.h"

#include <nlohmann/json.hpp>

#include "platform/desktop/DesktopFiles.h"

namespace desktop {
namespace {

constexpr std::size_t kMaxTopicLength = 900;
constexpr std::size_t kMaxTopicsFileBytes = 256 * 1024;

bool IsTopicCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~' || c == '%';
}

std::optional<nlohmann::json> ParseJson(std::string_view text) {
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
  std::optional<nlohmann::json> json = ParseJson(text);
  if (!json || !json->is_object()) return std::nullopt;
  auto topic = json->find("topic");
  auto data = json->find("data");
  if (topic == json->end() || !topic->is_string() || data == json->end() || !data->is_object()) return std::nullopt;
  PushMessage message;
  message.topic = topic->get<std::string>();
  if (!IsValidTopic(message.topic)) return std::nullopt;
  for (const auto& [key, value] : data->items()) {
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
  try {
    return json.dump();
  } catch (const nlohmann::json::type_error&) {
    return std::nullopt;
  }
}

std::optional<std::set<std::string>> ReadSubscribedTopics(const std::filesystem::path& dataDir) {
  const std::filesystem::path file = TopicsFile(dataDir);
  std::error_code ec;
  if (!std::filesystem::exists(file, ec) && !ec) return std::set<std::string>();
  std::optional<std::string> text = ReadSmallFile(file, kMaxTopicsFileBytes);
  if (!text) return std::nullopt;
  std::optional<nlohmann::json> json = ParseJson(*text);
  if (!json || !json->is_object() || !json->contains("topics") || !(*json)["topics"].is_array()) return std::nullopt;
  std::set<std::string> topics;
  for (const auto& topic : (*json)["topics"]) {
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

}  // namespace desktop
