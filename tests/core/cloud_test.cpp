// The boot check of the cloud services and the free-coins grant of push messages,
// against the recording cloud fakes and an in-memory store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Registry.h"
#include "core/CloudServicesManager.h"
#include "core/GlobalsManager.h"
#include "engine/Cloud.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"

// Declared by hand and called in the fixture's SetUp after the engine is reset and before a scene
// is loaded, since the boot scene names CloudServicesManager as its controller by text.
void MotmotRegisterCloudServicesManager();

namespace {

namespace fs = std::filesystem;

// Holds the check's completion until the test releases it.
class DeferredCloudPlatform : public engine::CloudPlatform {
 public:
  std::function<void(const std::string&)> pending;
  // Keeps the callback without calling it, so the test decides in which frame, or after which
  // scene change, the check finishes. A second check would overwrite the first callback.
  void CheckDependencies(std::function<void(const std::string&)> done) override { pending = std::move(done); }
  void FixDependencies(std::function<void()> done) override { done(); }
};

class ThrowingPushMessaging : public engine::DirectPushMessaging {
 public:
  // Throws at the point where handlers are registered, which lets a test see whether the boot goes
  // on after push messaging fails to start.
  void SetHandlers(std::function<void(const std::string&)>, std::function<void(const engine::MessageData&)>) override {
    throw std::runtime_error("messaging is broken");
  }
};

// Gives each test its own scene directory, preference store and cloud fakes. The engine, the log
// sink and the GlobalsManager fields are shared by the process, so SetUp resets or saves them and
// TearDown puts them back.
class CloudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place and returns the same
    // buffer.
    char pattern[] = "/tmp/motmot-cloud-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    scenes_ = pattern;
    WriteScene("boot", R"({"type":"CloudServicesManager"})");
    WriteScene("start", "null");
    WriteScene("other", "null");
    previousSceneDir_ = engine::Engine::Get().SceneDirectory();
    // The sink captures this, so TearDown has to put the previous one back before the fixture is
    // destroyed; a later log line would otherwise write into a dead log_.
    previousSink_ = engine::SetLogSink([this](std::string_view line) { log_.emplace_back(line); });
    engine::Engine::Get().Reset();
    engine::Engine::Get().SetSceneDirectory(scenes_);
    engine::SetPrefs(std::make_unique<engine::PrefStore>());
    MotmotRegisterCloudServicesManager();
    Install(std::make_unique<engine::ScriptedCloudPlatform>(), std::make_unique<engine::DirectPushMessaging>());
    GlobalsManager::useCloudServices = false;
    GlobalsManager::totalCoins = 0;
  }

  void TearDown() override {
    engine::Engine::Get().Reset();
    engine::Engine::Get().SetSceneDirectory(previousSceneDir_);
    // Replaces the fakes of the test, after which analytics_ and push_ no longer point to anything
    // usable.
    engine::Cloud::Install(std::make_unique<engine::ScriptedCloudPlatform>(),
                           std::make_unique<engine::RecordingAnalytics>(),
                           std::make_unique<engine::DirectPushMessaging>());
    GlobalsManager::useCloudServices = false;
    GlobalsManager::totalCoins = 0;
    engine::SetLogSink(previousSink_);
    fs::remove_all(scenes_);
  }

  // The controller is inserted as raw JSON, so callers pass either an object or the bare word
  // null; a plain name would make the file invalid.
  void WriteScene(const std::string& name, const std::string& controller) {
    std::ofstream(scenes_ / (name + ".json")) << R"({"scene":")" << name << R"(","controller":)" << controller
                                              << R"(,"objects":[]})";
  }

  // Takes the raw pointers before the moves, since engine::Cloud owns the fakes afterwards. Each
  // call replaces both pointers, so one copied before a new Install must not be used after it.
  void Install(std::unique_ptr<engine::CloudPlatform> platform, std::unique_ptr<engine::DirectPushMessaging> push) {
    auto analytics = std::make_unique<engine::RecordingAnalytics>();
    analytics_ = analytics.get();
    push_ = push.get();
    engine::Cloud::Install(std::move(platform), std::move(analytics), std::move(push));
  }

  static void Frame() { engine::Engine::Get().Step(1.0 / 60); }

  fs::path scenes_;
  fs::path previousSceneDir_;
  engine::LogSink previousSink_;
  std::vector<std::string> log_;
  engine::RecordingAnalytics* analytics_ = nullptr;
  engine::DirectPushMessaging* push_ = nullptr;
};

struct BootCase {
  // Answers handed out by the scripted platform, one for each check. An unavailable first answer
  // leads to one fix and a second check, which is why such cases list two.
  std::vector<std::string> results;
  int checks;
  int fixes;
  bool cloudOn;
};

TEST_F(CloudTest, BootCheckSetsTheSwitchAndAlwaysLoadsStart) {
  const std::vector<BootCase> cases = {
      {{"available"}, 1, 0, true},
      {{"unavailable-missing", "unavailable-missing"}, 2, 1, false},
      {{"unavailable-update-required", "available"}, 2, 1, true},
  };
  for (const BootCase& c : cases) {
    SCOPED_TRACE(c.results.front() + " then " + c.results.back());
    auto platform = std::make_unique<engine::ScriptedCloudPlatform>();
    platform->results = c.results;
    auto* scripted = platform.get();
    Install(std::move(platform), std::make_unique<engine::DirectPushMessaging>());
    // Starts from the opposite of the expected value, so the test passes only if the boot really
    // writes the switch, to false as well as to true.
    GlobalsManager::useCloudServices = !c.cloudOn;

    ASSERT_TRUE(engine::Engine::Get().LoadSceneNow("boot"));
    Frame();

    EXPECT_EQ(scripted->checks, c.checks);
    EXPECT_EQ(scripted->fixes, c.fixes);
    EXPECT_EQ(GlobalsManager::useCloudServices, c.cloudOn);
    EXPECT_EQ(static_cast<bool>(push_->onMessage), c.cloudOn) << "push handlers registered only when available";
    EXPECT_EQ(engine::Engine::Get().ActiveSceneName(), "start");
    EXPECT_TRUE(analytics_->calls.empty()) << "the boot scene logs no screen event";
    // Counts exact lines, so a second start of push messaging in the same boot would fail too. The
    // log is cleared after each case because, unlike the fakes, it carries over.
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "GlobalsManager: push messaging started"), c.cloudOn ? 1 : 0);
    log_.clear();
  }
}

TEST_F(CloudTest, BootWaitsForTheCheckAndKeepsItsStatus) {
  auto platform = std::make_unique<DeferredCloudPlatform>();
  auto* deferred = platform.get();
  Install(std::move(platform), std::make_unique<engine::DirectPushMessaging>());
  ASSERT_TRUE(engine::Engine::Get().LoadSceneNow("boot"));
  Frame();
  // Two frames pass with the check still open, to show that the boot scene waits for the callback
  // and not for a number of frames.
  Frame();
  ASSERT_TRUE(deferred->pending);
  EXPECT_EQ(engine::Engine::Get().ActiveSceneName(), "boot");

  auto* manager = engine::Engine::Get().ActiveScene()->FindBehaviourOfType<CloudServicesManager>();
  ASSERT_NE(manager, nullptr);
  // Finishes the check by hand. The status is read through manager before the next Frame, because
  // that frame changes to the start scene and the pointer belongs to the boot scene.
  deferred->pending("available");
  EXPECT_EQ(manager->dependencyStatus, "available");
  EXPECT_TRUE(GlobalsManager::useCloudServices);
  Frame();
  EXPECT_EQ(engine::Engine::Get().ActiveSceneName(), "start");
}

TEST_F(CloudTest, CheckFinishingAfterTheBootSceneIsGoneOnlySetsTheSwitch) {
  auto platform = std::make_unique<DeferredCloudPlatform>();
  auto* deferred = platform.get();
  Install(std::move(platform), std::make_unique<engine::DirectPushMessaging>());
  ASSERT_TRUE(engine::Engine::Get().LoadSceneNow("boot"));
  Frame();
  ASSERT_TRUE(engine::Engine::Get().LoadSceneNow("other"));

  // The callback runs after its scene was replaced, so it must not depend on the manager still
  // being there. It may set the global switch but must not pull the player from "other" to
  // "start".
  deferred->pending("available");
  Frame();
  EXPECT_TRUE(GlobalsManager::useCloudServices);
  EXPECT_EQ(engine::Engine::Get().ActiveSceneName(), "other");
}

// The switch stays on although registering the handlers threw: it reflects the dependency check,
// not the push start, and the exception must not keep the player in the boot scene.
TEST_F(CloudTest, FailingPushStartStillLoadsStart) {
  Install(std::make_unique<engine::ScriptedCloudPlatform>(), std::make_unique<ThrowingPushMessaging>());
  ASSERT_TRUE(engine::Engine::Get().LoadSceneNow("boot"));
  Frame();
  EXPECT_TRUE(GlobalsManager::useCloudServices);
  EXPECT_EQ(engine::Engine::Get().ActiveSceneName(), "start");
}

struct GrantCase {
  std::string label;
  int balance;
  engine::MessageData data;
  int expectedBalance;
  // False while the start screen has not yet copied the stored balance into the
  // shared field (boot frames, a rate dialog shown first): the field still holds 0.
  bool balanceReadByStart = true;
};

// A grant changes the field, the store, the analytics property, the topic and the scene together;
// a refused message must leave them alone. "007" counts as 7, while signs, spaces and a count of
// 1000001 are refused.
TEST_F(CloudTest, FreeCoinsAreGrantedOnlyForAPositiveCountAtAnEmptyBalance) {
  const std::vector<GrantCase> cases = {
      {"50 at balance 0", 0, {{"freecoins", "50"}}, 50},
      {"leading zeros", 0, {{"freecoins", "007"}}, 7},
      {"the ceiling of a million", 0, {{"freecoins", "1000000"}}, 1000000},
      {"above the ceiling", 0, {{"freecoins", "1000001"}}, 0},
      {"largest int", 0, {{"freecoins", "2147483647"}}, 0},
      {"other keys beside", 0, {{"freecoins", "5"}, {"note", "x"}}, 5},
      {"balance 3", 3, {{"freecoins", "50"}}, 3},
      {"missing key", 0, {{"coins", "50"}}, 0},
      {"empty", 0, {{"freecoins", ""}}, 0},
      {"negative", 0, {{"freecoins", "-5"}}, 0},
      {"zero", 0, {{"freecoins", "0"}}, 0},
      {"exponent", 0, {{"freecoins", "1e3"}}, 0},
      {"leading space", 0, {{"freecoins", " 5"}}, 0},
      {"trailing space", 0, {{"freecoins", "5 "}}, 0},
      {"plus sign", 0, {{"freecoins", "+5"}}, 0},
      {"hexadecimal", 0, {{"freecoins", "0x10"}}, 0},
      {"beyond int", 0, {{"freecoins", "2147483648"}}, 0},
      {"words", 0, {{"freecoins", "lots"}}, 0},
      {"huge text", 0, {{"freecoins", std::string(100000, '9')}}, 0},
      {"embedded nul", 0, {{"freecoins", std::string("5\0", 2)}}, 0},
      {"non-ASCII digits", 0, {{"freecoins", "\xd9\xa3"}}, 0},
      {"stored balance 30 not yet read", 30, {{"freecoins", "50"}}, 30, false},
      {"stored balance 0 not yet read", 0, {{"freecoins", "50"}}, 50, false},
  };
  for (const GrantCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Fresh fakes for each case, so calls and requests recorded by an earlier grant do not count
    // in this one.
    Install(std::make_unique<engine::ScriptedCloudPlatform>(), std::make_unique<engine::DirectPushMessaging>());
    engine::SetPrefs(std::make_unique<engine::PrefStore>());
    ASSERT_TRUE(engine::Engine::Get().LoadSceneNow("other"));
    engine::Prefs().SetInt("totalCoins", c.balance);
    // The field may lag behind the store. With 30 stored and the field still at 0, the message
    // must be refused, so the decision cannot rest on the field alone.
    GlobalsManager::totalCoins = c.balanceReadByStart ? c.balance : 0;
    const int fieldBefore = GlobalsManager::totalCoins;
    GlobalsManager::StartPushMessaging();

    push_->Deliver(c.data);
    Frame();

    // Derived from the table: 50 against 0 is a grant, 3 against 3 is not. This works because a
    // granted count is above zero and so always changes the balance.
    const bool granted = c.expectedBalance != c.balance;
    EXPECT_EQ(GlobalsManager::totalCoins, granted ? c.expectedBalance : fieldBefore);
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(engine::Prefs().GetInt("totalCoins", -1), c.expectedBalance);
    if (granted) {
      EXPECT_EQ(analytics_->calls, std::vector<std::string>{"property totalCoins=" + std::to_string(c.expectedBalance)});
      EXPECT_EQ(push_->requests, std::vector<std::string>{"unsubscribe freecoins"});
      EXPECT_EQ(engine::Engine::Get().ActiveSceneName(), "start");
    } else {
      EXPECT_TRUE(analytics_->calls.empty());
      EXPECT_TRUE(push_->requests.empty());
      EXPECT_EQ(engine::Engine::Get().ActiveSceneName(), "other");
    }
  }
}

// Both requests are recorded in order, and the subscription set ends empty because the second call
// undoes the first.
TEST_F(CloudTest, TopicRequestsGoToTheMessagingService) {
  GlobalsManager::SubscribeTopic("freecoins");
  GlobalsManager::UnsubscribeTopic("freecoins");
  EXPECT_EQ(push_->requests, (std::vector<std::string>{"subscribe freecoins", "unsubscribe freecoins"}));
  EXPECT_TRUE(push_->subscribed.empty());
}

}  // namespace
