// The desktop's cloud services: the dependency check, analytics written as JSON
// lines to `<data-dir>/analytics.jsonl`, and push messages taken from the local
// inbox folder `<data-dir>/inbox/` by a background thread and handed to the main
// thread. Nothing leaves the machine.
#pragma once
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <stop_token>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/Cloud.h"
#include "platform/desktop/PushInbox.h"

namespace desktop {

// "available" when the data directory is writable; "unavailable-disabled" when
// the cloud services are switched off (--no-cloud), "unavailable-permission" when
// the directory cannot be written. The fix creates a missing data directory.
class DesktopCloudPlatform : public engine::CloudPlatform {
 public:
  DesktopCloudPlatform(std::filesystem::path dataDir, bool enabled);
  void CheckDependencies(std::function<void(const std::string& status)> done) override;
  void FixDependencies(std::function<void()> done) override;

 private:
  std::string Status() const;
  std::filesystem::path dataDir_;
  bool enabled_;
};

// One JSON object a line, appended and flushed per call:
//   {"time":"2024-05-01T09:30:00.125Z","kind":"event","name":"actionRate","parameter":"button","value":"yes"}
//   {"time":...,"kind":"property","name":"totalCoins","value":"50"}
//   {"time":...,"kind":"screen","name":"LearnPremium","class":"MyScreens"}
// A file that cannot be written is reported once in the log; the calls go on.
class JsonLinesAnalytics : public engine::Analytics {
 public:
  explicit JsonLinesAnalytics(std::filesystem::path file);
  void LogEvent(const std::string& name) override;
  void LogEvent(const std::string& name, const std::string& parameter, const std::string& value) override;
  void LogEvent(const std::string& name, const std::string& parameter, int value) override;
  void SetUserProperty(const std::string& name, const std::string& value) override;
  void SetCurrentScreen(const std::string& screen, const std::string& screenClass) override;

 private:
  static nlohmann::ordered_json Record(const char* kind, const std::string& name);
  void Append(const nlohmann::ordered_json& record);
  void ReportFailure();
  std::filesystem::path file_;
  std::ofstream out_;
  bool reportedFailure_ = false;
};

// Push messages from the inbox folder. A background thread looks into the inbox
// whenever a file lands there (every `pollInterval` when the folder cannot be
// watched), reads and deletes each message file (hidden files, whose
// names start with ".", are files still being written and are left alone) and
// hands the message to the main thread, where it reaches the message handler if
// this installation is subscribed to its topic and is dropped otherwise.
// Malformed files are logged and removed. The installation token is created once
// and kept in `<data-dir>/push-token`.
class InboxPushMessaging : public engine::PushMessaging {
 public:
  explicit InboxPushMessaging(std::filesystem::path dataDir,
                              std::chrono::milliseconds pollInterval = std::chrono::milliseconds(200));
  // Stops and joins the watcher; messages it handed over and not yet delivered are dropped.
  ~InboxPushMessaging() override;

  void SetHandlers(std::function<void(const std::string& token)> onToken,
                   std::function<void(const engine::MessageData& data)> onMessage) override;
  void Subscribe(const std::string& topic, std::function<void(bool ok)> done) override;
  void Unsubscribe(const std::string& topic, std::function<void(bool ok)> done) override;
  // A message that names no topic (the script driver's push): straight to the handler.
  void Deliver(const engine::MessageData& data) override;

  const std::string& Token() const { return token_; }

 private:
  // Main-thread state of the deliveries. The work the watcher posts holds it
  // weakly, so a message that arrives after destruction is dropped.
  struct Receiver {
    std::set<std::string> topics;
    std::function<void(const engine::MessageData&)> onMessage;
    void Deliver(const PushMessage& message) const;
  };

  static std::filesystem::path CreatedInbox(const std::filesystem::path& dataDir);
  std::string LoadOrCreateToken() const;
  void LoadTopics();
  void ChangeSubscription(const std::string& topic, bool subscribe, std::function<void(bool)> done);
  void Watch(std::stop_token stop);
  void ScanInbox();
  void TakeMessageFile(const std::filesystem::path& file);

  std::filesystem::path dataDir_;
  std::string token_;
  std::shared_ptr<Receiver> receiver_ = std::make_shared<Receiver>();
  std::set<std::string> unremovableFiles_;  // watcher thread only
  InboxWatch inbox_;
  std::jthread watcher_;  // last: stopped and joined before the members above go
};

// Installs the desktop cloud services for the data directory.
void InstallDesktopCloud(const std::filesystem::path& dataDir, bool cloudEnabled);

}  // namespace desktop
