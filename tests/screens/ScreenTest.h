// Screen tests: the real scene files, headless, on an in-memory store with the
// recording audio device, platform services and cloud fakes; driven through the
// script driver's commands so a test reads like a driver script.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "HubState.h"
#include "app/Game.h"
#include "app/ScriptDriver.h"
#include "core/GlobalsManager.h"
#include "engine/Audio.h"
#include "engine/Cloud.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Messages.h"
#include "engine/PrefStore.h"
#include "engine/Resources.h"
#include "engine/Services.h"
#include "tests/Fakes.h"

// Thrown by Open when a scene does not load, so that the test stops there.
struct SceneNotLoaded {};

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!previousSink_) previousSink_ = engine::SetLogSink([this](std::string_view line) { log_.emplace_back(line); });
    log_.clear();
    openedAt_ = 0;
    engine::Engine::Get().Reset();
    Fakes fakes;
    fakes.Install();
    audio_ = fakes.audio;
    services_ = fakes.services;
    cloud_ = fakes.cloud;
    analytics_ = fakes.analytics;
    push_ = fakes.push;
    engine::Resources::SetRoot(MOTMOT_RESOURCES);
    engine::Engine::Get().SetSceneDirectory(MOTMOT_SOURCE_DIR "/scenes");
    RegisterAllBehaviours();
    GlobalsManager::ResetForTests();
    engine::SetInterface(nullptr, false);
  }

  void TearDown() override {
    engine::Engine::Get().Reset();
    engine::SetInterface(nullptr, false);
    engine::SetLogSink(previousSink_);
  }

  // Runs one driver command; the test fails with the driver's line when it fails,
  // and with the loader's line when it asked for a scene whose file does not load.
  void Run(const std::string& command) {
    out_.str("");
    const std::size_t asked = engine::Engine::Get().RequestedScenes().size(), logged = log_.size();
    EXPECT_TRUE(driver_.RunCommand(command)) << command << " → " << out_.str();
    ExpectAskedSceneLoaded(command, asked, logged);
  }
  void ExpectAskedSceneLoaded(const std::string& command, std::size_t asked, std::size_t logged) {
    const auto& requested = engine::Engine::Get().RequestedScenes();
    if (requested.size() == asked || Scene() == requested.back()) return;
    const std::string file = "/" + requested.back() + ".json: ";
    for (std::size_t i = logged; i < log_.size(); ++i)
      if (log_[i].find(file) != std::string::npos)
        ADD_FAILURE() << command << " → scene \"" << requested.back() << "\" did not load: " << log_[i];
  }
  // Runs one driver command and returns what it printed (without the last line break).
  std::string Output(const std::string& command) {
    Run(command);
    std::string s = out_.str();
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  // Loads a scene from its file and runs frames until it has started. A scene that
  // does not load fails the test with the loader's line and ends it.
  void Open(const std::string& scene) {
    log_.clear();
    if (!engine::Engine::Get().LoadSceneNow(scene)) {
      ADD_FAILURE() << "scene \"" << scene << "\" did not load: " << (log_.empty() ? "" : log_.back());
      throw SceneNotLoaded{};
    }
    openedAt_ = engine::Engine::Get().RequestedScenes().size();
    driver_.Settle();
  }
  // True when `scene` is active or was asked for since the last Open.
  bool Requested(const std::string& scene) const {
    const auto& asked = engine::Engine::Get().RequestedScenes();
    return Scene() == scene || std::find(asked.begin() + openedAt_, asked.end(), scene) != asked.end();
  }
  bool AnySceneRequested() const { return engine::Engine::Get().RequestedScenes().size() > openedAt_; }
  // The controller of the active scene, as its type.
  template <class T>
  T& Manager() {
    T* manager = engine::Engine::Get().ActiveScene()->FindBehaviourOfType<T>();
    if (!manager) {
      ADD_FAILURE() << "the active scene has no controller of the type asked for";
      throw SceneNotLoaded{};
    }
    return *manager;
  }
  // The width of a scene object as the scene file lays it out.
  static float Width(const std::string& name) { return engine::Find(name)->rect.sizeDelta.x; }
  bool Logged(const std::string& call) const {
    return std::find(analytics_->calls.begin(), analytics_->calls.end(), call) != analytics_->calls.end();
  }
  std::string Scene() const { return engine::Engine::Get().ActiveSceneName(); }
  // A status field ("learnStatus", "quizStatus", ...) of a word as stored under "words".
  static int StoredStatus(int wordID, const char* status) {
    auto stored = nlohmann::json::parse(engine::Prefs().GetString("words"));
    for (const auto& w : stored["Items"])
      if (w["wordID"] == wordID) return w[status];
    ADD_FAILURE() << "word " << wordID << " not stored";
    return -1;
  }
  std::string TextOf(const std::string& name) { return Output("text " + name); }
  bool Visible(const std::string& name) {
    engine::GameObject* o = engine::Find(name);
    return o && o->activeInHierarchy();
  }

  std::vector<std::string> log_;
  engine::LogSink previousSink_;
  std::size_t openedAt_ = 0;
  std::ostringstream out_;
  ScriptDriver driver_{out_};
  engine::RecordingAudioDevice* audio_ = nullptr;
  engine::RecordingServices* services_ = nullptr;
  engine::ScriptedCloudPlatform* cloud_ = nullptr;
  engine::RecordingAnalytics* analytics_ = nullptr;
  engine::DirectPushMessaging* push_ = nullptr;
};
