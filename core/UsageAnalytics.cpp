// Analytics calls and the rule of which wait for the cloud services (see UsageAnalytics.h).
#include "core/UsageAnalytics.h"

#include "core/GlobalsManager.h"
#include "engine/Cloud.h"

namespace {

// Each public call names its kind, Sends decides whether that kind may go out now, and a call that
// passes is forwarded to engine::Cloud::Analytics(). Kinds for which NeedsCloud is false go out
// regardless; the others depend on GlobalsManager::useCloudServices, which is read again on each
// call, so a change takes effect from the next one. A call held back is dropped, not queued for
// later.
bool Sends(UsageAnalytics::Call call) { return !UsageAnalytics::NeedsCloud(call) || GlobalsManager::useCloudServices; }

}  // namespace

bool UsageAnalytics::NeedsCloud(Call call) {
  switch (call) {
    case Call::ScreenEvent:
    case Call::CurrentScreen:
    case Call::ActionEvent:
    case Call::StartProperty:
      return true;
    case Call::CardEvent:
    case Call::ProgressProperty:
      return false;
  }
  // Reached only by a value that no case lists. It counts as needing the cloud, so a kind left out
  // of the switch is held back while the services are off.
  return true;
}

void UsageAnalytics::LogScreenEvent(const std::string& event) {
  if (Sends(Call::ScreenEvent)) engine::Cloud::Analytics().LogEvent(event);
}

void UsageAnalytics::ReportScreen(const std::string& screen, const std::string& screenClass) {
  if (Sends(Call::CurrentScreen)) engine::Cloud::Analytics().SetCurrentScreen(screen, screenClass);
}

void UsageAnalytics::LogAction(const std::string& event, const std::string& parameter, const std::string& value) {
  if (Sends(Call::ActionEvent)) engine::Cloud::Analytics().LogEvent(event, parameter, value);
}

void UsageAnalytics::LogAction(const std::string& event, const std::string& parameter, int value) {
  if (Sends(Call::ActionEvent)) engine::Cloud::Analytics().LogEvent(event, parameter, value);
}

void UsageAnalytics::SetStartProperty(const std::string& name, const std::string& value) {
  if (Sends(Call::StartProperty)) engine::Cloud::Analytics().SetUserProperty(name, value);
}

void UsageAnalytics::LogCardEvent(const std::string& event) {
  if (Sends(Call::CardEvent)) engine::Cloud::Analytics().LogEvent(event);
}

void UsageAnalytics::SetProgressProperty(const std::string& name, const std::string& value) {
  if (Sends(Call::ProgressProperty)) engine::Cloud::Analytics().SetUserProperty(name, value);
}
