// Storage of the installed cloud services and the direct push fake.
#include "engine/Cloud.h"

#include <algorithm>

namespace engine {

// Keeps the platform, analytics and push services in one static set that starts with fakes, so the
// getters work before Install is called. The push fake completes at once: it logs the request,
// updates its topic list and reports success before returning. Install destroys the previous
// services, so references taken from the getters must not be kept across it.
void DirectPushMessaging::Subscribe(const std::string& topic, std::function<void(bool)> done) {
  requests.push_back("subscribe " + topic);
  // Subscribing twice logs two requests but keeps one topic.
  if (std::find(subscribed.begin(), subscribed.end(), topic) == subscribed.end()) subscribed.push_back(topic);
  if (done) done(true);
}

void DirectPushMessaging::Unsubscribe(const std::string& topic, std::function<void(bool)> done) {
  requests.push_back("unsubscribe " + topic);
  // Removing a topic that was not subscribed changes nothing and still reports success.
  subscribed.erase(std::remove(subscribed.begin(), subscribed.end(), topic), subscribed.end());
  if (done) done(true);
}

namespace Cloud {
namespace {
struct Installed {
  std::unique_ptr<CloudPlatform> platform = std::make_unique<ScriptedCloudPlatform>();
  std::unique_ptr<engine::Analytics> analytics = std::make_unique<RecordingAnalytics>();
  std::unique_ptr<PushMessaging> push = std::make_unique<DirectPushMessaging>();
};
Installed& Storage() {
  static Installed installed;
  return installed;
}
}  // namespace

CloudPlatform& Platform() { return *Storage().platform; }
engine::Analytics& Analytics() { return *Storage().analytics; }
PushMessaging& Push() { return *Storage().push; }

// All three are replaced together: a null argument does not keep the current service.
void Install(std::unique_ptr<CloudPlatform> platform, std::unique_ptr<engine::Analytics> analytics,
             std::unique_ptr<PushMessaging> push) {
  // A missing service falls back to its recording fake, so the services are never null.
  Storage().platform = platform ? std::move(platform) : std::make_unique<ScriptedCloudPlatform>();
  Storage().analytics = analytics ? std::move(analytics) : std::make_unique<RecordingAnalytics>();
  Storage().push = push ? std::move(push) : std::make_unique<DirectPushMessaging>();
}

}  // namespace Cloud
}  // namespace engine
