// The cloud platform the game reports to: a dependency check, analytics (events,
// user properties, current screen) and push messaging (token and message events,
// topic subscriptions). The application installs the desktop services; tests
// install the recording fakes below. Completions are always delivered on the main
// thread (services running elsewhere hand them over with PostToMainThread).
#pragma once
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

using MessageData = std::map<std::string, std::string>;

class CloudPlatform {
 public:
  virtual ~CloudPlatform() = default;
  // Reports "available" or another status word.
  virtual void CheckDependencies(std::function<void(const std::string& status)> done) = 0;
  virtual void FixDependencies(std::function<void()> done) = 0;
};

class Analytics {
 public:
  virtual ~Analytics() = default;
  virtual void LogEvent(const std::string& name) = 0;
  virtual void LogEvent(const std::string& name, const std::string& parameter, const std::string& value) = 0;
  virtual void LogEvent(const std::string& name, const std::string& parameter, int value) = 0;
  virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;
  virtual void SetCurrentScreen(const std::string& screen, const std::string& screenClass) = 0;
};

class PushMessaging {
 public:
  virtual ~PushMessaging() = default;
  virtual void SetHandlers(std::function<void(const std::string& token)> onToken,
                           std::function<void(const MessageData& data)> onMessage) = 0;
  virtual void Subscribe(const std::string& topic, std::function<void(bool ok)> done) = 0;
  virtual void Unsubscribe(const std::string& topic, std::function<void(bool ok)> done) = 0;
  // Hands `data` to the message handler as if it had just arrived (the script
  // driver's push command); on the main thread.
  virtual void Deliver(const MessageData& data) = 0;
};

// Answers the check with scripted results, one per call (the last one repeats).
class ScriptedCloudPlatform : public CloudPlatform {
 public:
  std::vector<std::string> results{"available"};
  int checks = 0;
  int fixes = 0;
  void CheckDependencies(std::function<void(const std::string&)> done) override {
    const std::string& r = results[std::min<std::size_t>(checks, results.size() - 1)];
    ++checks;
    done(r);
  }
  void FixDependencies(std::function<void()> done) override {
    ++fixes;
    done();
  }
};

// Keeps every call in memory, one line of text each:
// "event NAME", "event NAME PARAM=VALUE", "property NAME=VALUE", "screen SCREEN CLASS".
class RecordingAnalytics : public Analytics {
 public:
  std::vector<std::string> calls;
  void LogEvent(const std::string& name) override { calls.push_back("event " + name); }
  void LogEvent(const std::string& name, const std::string& parameter, const std::string& value) override {
    calls.push_back("event " + name + " " + parameter + "=" + value);
  }
  void LogEvent(const std::string& name, const std::string& parameter, int value) override {
    calls.push_back("event " + name + " " + parameter + "=" + std::to_string(value));
  }
  void SetUserProperty(const std::string& name, const std::string& value) override {
    calls.push_back("property " + name + "=" + value);
  }
  void SetCurrentScreen(const std::string& screen, const std::string& screenClass) override {
    calls.push_back("screen " + screen + " " + screenClass);
  }
};

// Delivers messages directly when a test calls Deliver; subscriptions succeed at once.
class DirectPushMessaging : public PushMessaging {
 public:
  std::function<void(const std::string&)> onToken;
  std::function<void(const MessageData&)> onMessage;
  std::vector<std::string> subscribed;
  std::vector<std::string> requests;  // "subscribe T" / "unsubscribe T", in order
  void SetHandlers(std::function<void(const std::string&)> token,
                   std::function<void(const MessageData&)> message) override {
    onToken = std::move(token);
    onMessage = std::move(message);
  }
  void Subscribe(const std::string& topic, std::function<void(bool)> done) override;
  void Unsubscribe(const std::string& topic, std::function<void(bool)> done) override;
  void Deliver(const MessageData& data) override {
    if (onMessage) onMessage(data);
  }
};

namespace Cloud {
CloudPlatform& Platform();
Analytics& Analytics();
PushMessaging& Push();
// Installs the services; a null one is replaced by its recording fake.
void Install(std::unique_ptr<CloudPlatform> platform, std::unique_ptr<engine::Analytics> analytics,
             std::unique_ptr<PushMessaging> push);
}  // namespace Cloud

}  // namespace engine
