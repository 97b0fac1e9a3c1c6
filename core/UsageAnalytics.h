// Every analytics call of the game goes through here, and here alone is the rule
// of which calls wait for the cloud services: screen events, current-screen
// reports, events with a parameter and the start screen's user properties are sent
// only while the cloud services are on; the detail card's events and the progress
// properties (the catalogue's first build, the words done per game, the completed
// missions, the balance after a free-coins grant) are sent whatever the switch.
#pragma once
#include <string>

class UsageAnalytics {
 public:
  UsageAnalytics() = delete;

  enum class Call { ScreenEvent, CurrentScreen, ActionEvent, StartProperty, CardEvent, ProgressProperty };

  // True when calls of this kind are sent only while the cloud services are on.
  static bool NeedsCloud(Call call);

  // A screen's event on its first frame ("sceneLearn").
  static void LogScreenEvent(const std::string& event);
  // The current screen of the picture scenes ("LearnPremium", "MyScreens").
  static void ReportScreen(const std::string& screen, const std::string& screenClass);
  // A player's action with its one parameter ("actionShare", "button" = "start").
  static void LogAction(const std::string& event, const std::string& parameter, const std::string& value);
  static void LogAction(const std::string& event, const std::string& parameter, int value);
  // A user property the start screen sets on every load ("appName", "prizeCount").
  static void SetStartProperty(const std::string& name, const std::string& value);
  // The detail card's events ("showTranslations", "favoriteHandler").
  static void LogCardEvent(const std::string& event);
  // A user property that follows progress ("fallCount", "missionCount").
  static void SetProgressProperty(const std::string& name, const std::string& value);
};
