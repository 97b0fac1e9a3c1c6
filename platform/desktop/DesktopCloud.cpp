// Desktop cloud services: the data-directory check, JSON-lines analytics and the
// inbox-folder push messaging.
#include "platform/desktop/DesktopCloud.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <exception>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/desktop/DesktopFiles.h"

namespace desktop {
namespace {

// Random bytes in a token; written as hex they make 32 characters.
constexpr std::size_t kTokenBytes = 16;

void PostToMain(std::function<void()> work) { engine::Engine::Get().PostToMainThread(std::move(work)); }

// Logs from the watcher thread go through the main thread, like everything else the engine logs.
void PostLog(std::string line) {
  PostToMain([line = std::move(line)] { engine::Log(line); });
}

// Finds out by making a file instead of reading permission bits. O_EXCL with a random name keeps
// the probe from opening a file that is already there.
bool IsWritableDirectory(const std::filesystem::path& dir) {
  const std::filesystem::path probe = dir / (".motmot-probe-" + RandomHex(6));
  int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

std::string UtcTimestamp() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  // The remainder is the part of the second that strftime cannot print. It is padded to three
  // digits below, so 7 ms ends the text with .007Z.
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  char full[40];
  std::snprintf(full, sizeof full, "%s.%03dZ", text, static_cast<int>(millis));
  return full;
}

// Exactly 32 lowercase hex digits; uppercase ones are refused.
bool IsToken(const std::string& text) {
  return text.size() == kTokenBytes * 2 &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool IsHidden(const std::filesystem::path& file) { return file.filename().string().starts_with("."); }

}  // namespace

// ---- cloud check ----

DesktopCloudPlatform::DesktopCloudPlatform(std::filesystem::path dataDir, bool enabled)
    : dataDir_(std::move(dataDir)), enabled_(enabled) {}

// The flag is tested first, so a disabled cloud does not write a probe file.
std::string DesktopCloudPlatform::Status() const {
  if (!enabled_) return "unavailable-disabled";
  return IsWritableDirectory(dataDir_) ? "available" : "unavailable-permission";
}

// The status is worked out now, in the caller's thread; only the answer is posted.
void DesktopCloudPlatform::CheckDependencies(std::function<void(const std::string&)> done) {
  PostToMain([done = std::move(done), status = Status()] { done(status); });
}

// The callback is posted whether or not the directory could be made, so the caller has to check
// again to learn the result.
void DesktopCloudPlatform::FixDependencies(std::function<void()> done) {
  if (enabled_) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir_, ec);
  }
  PostToMain(std::move(done));
}

// ---- analytics ----

JsonLinesAnalytics::JsonLinesAnalytics(std::filesystem::path file) : file_(std::move(file)) {}

// The ordered type keeps insertion order, so each line starts with time, kind and name, and the
// callers' extra fields follow.
nlohmann::ordered_json JsonLinesAnalytics::Record(const char* kind, const std::string& name) {
  nlohmann::ordered_json record;
  record["time"] = UtcTimestamp();
  record["kind"] = kind;
  record["name"] = name;
  return record;
}

void JsonLinesAnalytics::LogEvent(const std::string& name) { Append(Record("event", name)); }

void JsonLinesAnalytics::LogEvent(const std::string& name, const std::string& parameter, const std::string& value) {
  auto record = Record("event", name);
  record["parameter"] = parameter;
  record["value"] = value;
  Append(record);
}

// The value is stored as a JSON number, so 3 appears without the quotes the string overload gives
// it.
void JsonLinesAnalytics::LogEvent(const std::string& name, const std::string& parameter, int value) {
  auto record = Record("event", name);
  record["parameter"] = parameter;
  record["value"] = value;
  Append(record);
}

void JsonLinesAnalytics::SetUserProperty(const std::string& name, const std::string& value) {
  auto record = Record("property", name);
  record["value"] = value;
  Append(record);
}

void JsonLinesAnalytics::SetCurrentScreen(const std::string& screen, const std::string& screenClass) {
  auto record = Record("screen", screen);
  record["class"] = screenClass;
  Append(record);
}

// Writes one record as one line: the dump has no indentation, and JSON escapes line breaks inside
// strings. The file is opened on first use and flushed after each record, so earlier lines survive
// a crash of the program.
void JsonLinesAnalytics::Append(const nlohmann::ordered_json& record) {
  // Bytes that are not UTF-8 become U+FFFD, so every line stays valid JSON.
  const std::string line = record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  if (!out_.is_open()) out_.open(file_, std::ios::app | std::ios::binary);
  if (out_.is_open()) out_.write(line.data(), static_cast<std::streamsize>(line.size())).flush();
  if (!out_.is_open() || !out_) {
    ReportFailure();
    // Closing and clearing the error bits lets the next record try to open the file again. The
    // record at hand is lost.
    out_.close();
    out_.clear();
  }
}

// Reports once in the object's lifetime, so a full disk does not add a log line for each event.
void JsonLinesAnalytics::ReportFailure() {
  if (reportedFailure_) return;
  reportedFailure_ = true;
  engine::Log("JsonLinesAnalytics: cannot write " + file_.string() + "; analytics are not recorded");
}

// ---- push messaging ----

void InboxPushMessaging::Receiver::Deliver(const PushMessage& message) const {
  // Topics are checked on the main thread at delivery, not when the file is read, so a message
  // still queued when its topic is dropped is not handed on.
  if (!topics.contains(message.topic)) {
    engine::Log("InboxPushMessaging: message for topic \"" + message.topic + "\" dropped, not subscribed");
    return;
  }
  if (onMessage) onMessage(message.data);
}

// Members are initialized in the order the class declares them, so dataDir_ has to be declared
// before inbox_, which is built from it. The watcher starts last because its thread uses the other
// members at once.
InboxPushMessaging::InboxPushMessaging(std::filesystem::path dataDir, std::chrono::milliseconds pollInterval)
    : dataDir_(std::move(dataDir)), inbox_(CreatedInbox(dataDir_), pollInterval) {
  token_ = LoadOrCreateToken();
  LoadTopics();
  watcher_ = std::jthread([this](std::stop_token stop) { Watch(stop); });
}

// The thread works on this object's members, so it has to be joined before they are destroyed.
// Both conditions of the loop in Watch are told to end first, else the join could wait without
// end. Tasks already posted hold only a weak pointer.
InboxPushMessaging::~InboxPushMessaging() {
  inbox_.Stop();
  watcher_.request_stop();
  watcher_.join();
}

// The inbox folder, made when missing (before it is watched).
std::filesystem::path InboxPushMessaging::CreatedInbox(const std::filesystem::path& dataDir) {
  std::error_code ec;
  std::filesystem::create_directories(InboxDirectory(dataDir), ec);
  if (ec) engine::Log("InboxPushMessaging: cannot create " + InboxDirectory(dataDir).string() + ": " + ec.message());
  return InboxDirectory(dataDir);
}

std::string InboxPushMessaging::LoadOrCreateToken() const {
  const std::filesystem::path file = dataDir_ / "push-token";
  // The limit is 33 bytes: 32 digits and the line break.
  std::optional<std::string> stored = ReadSmallFile(file, kTokenBytes * 2 + 1);
  if (stored) {
    std::string token = stored->substr(0, stored->find('\n'));
    if (IsToken(token)) return token;
  }
  // Reached when the stored token is missing, unreadable or malformed. If the new one cannot be
  // written it still serves this run, and the next start makes another.
  std::string token = RandomHex(kTokenBytes);
  std::string error;
  if (!WriteFileAtomically(file, token + "\n", error))
    engine::Log("InboxPushMessaging: installation token not kept: " + error);
  return token;
}

void InboxPushMessaging::LoadTopics() {
  std::optional<std::set<std::string>> topics = ReadSubscribedTopics(dataDir_);
  if (topics)
    receiver_->topics = std::move(*topics);
  else
    engine::Log("InboxPushMessaging: " + TopicsFile(dataDir_).string() + " is unreadable; no topic subscribed");
}

// The token already exists by now, so it is posted to the handler at once. Messages delivered
// before a message handler is set are dropped.
void InboxPushMessaging::SetHandlers(std::function<void(const std::string&)> onToken,
                                     std::function<void(const engine::MessageData&)> onMessage) {
  receiver_->onMessage = std::move(onMessage);
  if (onToken) PostToMain([onToken = std::move(onToken), token = token_] { onToken(token); });
}

void InboxPushMessaging::Subscribe(const std::string& topic, std::function<void(bool)> done) {
  ChangeSubscription(topic, true, std::move(done));
}

void InboxPushMessaging::Unsubscribe(const std::string& topic, std::function<void(bool)> done) {
  ChangeSubscription(topic, false, std::move(done));
}

// Hands the data straight to the handler without the topic check that inbox messages go through.
void InboxPushMessaging::Deliver(const engine::MessageData& data) {
  if (receiver_->onMessage) receiver_->onMessage(data);
}

void InboxPushMessaging::ChangeSubscription(const std::string& topic, bool subscribe, std::function<void(bool)> done) {
  bool ok = IsValidTopic(topic);
  if (ok) {
    // The change is made on a copy and reaches the live set only after the file is written, so a
    // failed write leaves memory and disk with the old subscriptions. Adding a topic twice or
    // removing an absent one still counts as success.
    std::set<std::string> topics = receiver_->topics;
    if (subscribe)
      topics.insert(topic);
    else
      topics.erase(topic);
    std::string error;
    ok = WriteSubscribedTopics(dataDir_, topics, error);
    if (ok)
      receiver_->topics = std::move(topics);
    else
      engine::Log("InboxPushMessaging: subscriptions not changed: " + error);
  } else {
    engine::Log("InboxPushMessaging: invalid topic name refused");
  }
  if (done) PostToMain([done = std::move(done), ok] { done(ok); });
}

// Scans before the first wait, so files dropped while the program was not running are picked up.
// An exception is logged and the loop goes on; leaving the thread's function, it would end the
// whole program.
void InboxPushMessaging::Watch(std::stop_token stop) {
  do {
    try {
      ScanInbox();
    } catch (const std::exception& e) {
      PostLog(std::string("InboxPushMessaging: inbox not read: ") + e.what());
    }
  } while (inbox_.Wait() && !stop.stop_requested());
}

void InboxPushMessaging::ScanInbox() {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  // The error-code forms do not throw for a folder that cannot be read; the loop stops and the
  // files gathered so far are still handled.
  for (std::filesystem::directory_iterator it(InboxDirectory(dataDir_), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code entryError;
    if (!IsHidden(it->path()) && !it->is_directory(entryError)) files.push_back(it->path());
  }
  // Directory order is unspecified, so sorting makes delivery follow the names. They compare as
  // text: 10.json comes before 9.json.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) TakeMessageFile(file);
}

// Reads the file, removes it, and posts its message to the main thread.
void InboxPushMessaging::TakeMessageFile(const std::filesystem::path& file) {
  std::error_code ec;
  // The status is that of the entry itself, so a symbolic link is not followed. Links and pipes
  // are removed unread and logged as malformed.
  const bool regular = std::filesystem::is_regular_file(std::filesystem::symlink_status(file, ec));
  std::optional<std::string> text = regular ? ReadSmallFile(file, kMaxPushMessageBytes) : std::nullopt;
  // Removal comes before delivery. A file that stayed would be found by each later scan and
  // delivered again, so its message is ignored instead.
  const bool removed = std::filesystem::remove(file, ec);
  if (ec) {
    // The insert succeeds only the first time, so a stuck file is logged once and not at every
    // scan.
    if (unremovableFiles_.insert(file.string()).second)
      PostLog("InboxPushMessaging: cannot remove " + file.string() + " (" + ec.message() + "); message ignored");
    return;
  }
  if (!removed) return;  // taken away by someone else meanwhile
  std::optional<PushMessage> message = text ? ParsePushMessage(*text) : std::nullopt;
  if (!message) {
    PostLog("InboxPushMessaging: malformed message " + file.filename().string() + " removed");
    return;
  }
  // The task may run after this object is gone. The weak pointer then fails to lock and the
  // message is dropped.
  PostToMain([receiver = std::weak_ptr<Receiver>(receiver_), message = std::move(*message)] {
    if (auto alive = receiver.lock()) alive->Deliver(message);
  });
}

// The flag reaches only the availability check; analytics and push messaging are installed either
// way, with their files in the same data directory.
void InstallDesktopCloud(const std::filesystem::path& dataDir, bool cloudEnabled) {
  engine::Cloud::Install(std::make_unique<DesktopCloudPlatform>(dataDir, cloudEnabled),
                         std::make_unique<JsonLinesAnalytics>(dataDir / "analytics.jsonl"),
                         std::make_unique<InboxPushMessaging>(dataDir));
}

}  // namespace desktop
