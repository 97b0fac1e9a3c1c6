// Screen tests: the real scene files, headless, on an in-memory store with the
// recording audio device, platform services and cloud fakes; driven through the
// script driver's commands so a test reads like a driver script.
#pragma once
#include <gtest/gtest.h>

#include <sstream>

#include "app/Game.h"
#include "HubState.h"
#include "app/ScriptDriver.h"
#include "core/GlobalsManager.h"
#include "engine/Audio.h"
#include "engine/Cloud.h"
#include "engine/Engine.h"
#include "engine/PrefStore.h"
#include "engine/Resources.h"
#include "engine/Services.h"

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Get().Reset();
    engine::SetPrefs(std::make_unique<engine::PrefStore>());
    auto audio = std::make_unique<engine::RecordingAudioDevice>();
    audio_ = audio.get();
    engine::SetAudioDevice(std::move(audio));
    auto services = std::make_unique<engine::RecordingServices>();
    services_ = services.get();
    engine::SetPlatform(std::move(services));
    auto platform = std::make_unique<engine::ScriptedCloudPlatform>();
    cloud_ = platform.get();
    auto analytics = std::make_unique<engine::RecordingAnalytics>();
    analytics_ = analytics.get();
    auto push = std::make_unique<engine::DirectPushMessaging>();
    push_ = push.get();
    engine::Cloud::Install(std::move(platform), std::move(analytics), std::move(push));
    engine::Resources::SetRoot(MOTMOT_RESOURCES);
    engine::Engine::Get().SetSceneDirectory(MOTMOT_SOURCE_DIR "/scenes");
    RegisterAllBehaviours();
    GlobalsManager::ResetForTests();
  }

  void TearDown() override { engine::Engine::Get().Reset(); }

  // Runs one driver command; the test fails with the driver's line when it fails.
  void Run(const std::string& command) {
    out_.str("");
    EXPECT_TRUE(driver_.RunCommand(command)) << command << " → " << out_.str();
  }
  // Runs one driver command and returns what it printed (without the last line break).
  std::string Output(const std::string& command) {
    Run(command);
    std::string s = out_.str();
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  // Loads a scene from its file and runs frames until it has started.
  void Open(const std::string& scene) {
    ASSERT_TRUE(engine::Engine::Get().LoadSceneNow(scene)) << scene;
    driver_.Settle();
  }
  std::string Scene() const { return engine::Engine::Get().ActiveSceneName(); }
  std::string TextOf(const std::string& name) { return Output("text " + name); }
  bool Visible(const std::string& name) {
    engine::GameObject* o = engine::Find(name);
    return o && o->activeInHierarchy();
  }

  std::ostringstream out_;
  ScriptDriver driver_{out_};
  engine::RecordingAudioDevice* audio_ = nullptr;
  engine::RecordingServices* services_ = nullptr;
  engine::ScriptedCloudPlatform* cloud_ = nullptr;
  engine::RecordingAnalytics* analytics_ = nullptr;
  engine::DirectPushMessaging* push_ = nullptr;
};
