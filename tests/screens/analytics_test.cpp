// Screen tests of the screen events of the first playable screens: each is logged
// on the first frame while the cloud switch is on, and never while it is off.
#include <algorithm>
#include <string>
#include <vector>

#include "ScreenTest.h"
#include "core/UsageAnalytics.h"

namespace {

class ScreenEventTest : public ScreenTest {
 protected:
  // The state the start screen leaves behind, with the cloud switch as given.
  void Prepare(bool useCloudServices) {
    ScreenTest::SetUp();
    ChooseFirstCategory(1);
    GlobalsManager::useCloudServices = useCloudServices;
  }
};

TEST_F(ScreenEventTest, FollowsTheCloudSwitch) {
  struct Case {
    const char* scene;
    const char* event;
  };
  for (Case c : {Case{"learn", "sceneLearn"}, Case{"result", "sceneResult"}, Case{"gameQuiz", "sceneQuiz"}}) {
    for (bool on : {true, false}) {
      SCOPED_TRACE(std::string(c.scene) + (on ? ", cloud on" : ", cloud off"));
      Prepare(on);
      Open(c.scene);
      EXPECT_EQ(Scene(), c.scene);
      EXPECT_EQ(Logged(std::string("event ") + c.event), on);
    }
  }
}

// The one rule of which calls wait for the cloud services.
TEST(UsageAnalyticsRule, WhichCallsWaitForTheCloud) {
  using Call = UsageAnalytics::Call;
  const std::pair<Call, bool> rule[] = {
      {Call::ScreenEvent, true},  {Call::CurrentScreen, true}, {Call::ActionEvent, true},
      {Call::StartProperty, true}, {Call::CardEvent, false},   {Call::ProgressProperty, false},
  };
  for (auto [call, needsCloud] : rule) EXPECT_EQ(UsageAnalytics::NeedsCloud(call), needsCloud) << static_cast<int>(call);
}

}  // namespace
