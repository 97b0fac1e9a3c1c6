// Fixture of the core tests: a holder as the process first sees it, an in-memory
// store, recording analytics, platform services and audio, and the log captured.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/GlobalsManager.h"
#include "engine/Audio.h"
#include "engine/Cloud.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/Services.h"
#include "tests/Fakes.h"

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GlobalsManager::ResetForTests();
    Fakes fakes;
    fakes.Install();
    analytics_ = fakes.analytics;
    services_ = fakes.services;
    audio_ = fakes.audio;
    previousSink_ = engine::SetLogSink([this](std::string_view line) { log_.emplace_back(line); });
  }

  void TearDown() override {
    engine::SetLogSink(previousSink_);
    GlobalsManager::ResetForTests();
  }

  // What the start screen does before it reads the lists: marker, language, catalogue, missions.
  static void StartUp() {
    GlobalsManager::ApplyVersionMarker();
    GlobalsManager::ChooseAppLanguage();
    GlobalsManager::InitCategory();
    GlobalsManager::InitVocabulary();
    GlobalsManager::InitMissions();
  }

  static engine::PrefStore& Store() { return engine::Prefs(); }

  // The word of the holder's list with that id.
  static std::shared_ptr<Word> WordWithId(int id) {
    for (const auto& w : GlobalsManager::wordList)
      if (w->wordID == id) return w;
    return nullptr;
  }

  static std::vector<int> IdsOf(const WordList& words) {
    std::vector<int> ids;
    for (const auto& w : words) ids.push_back(w->wordID);
    return ids;
  }

  engine::RecordingAnalytics* analytics_ = nullptr;
  engine::RecordingServices* services_ = nullptr;
  engine::RecordingAudioDevice* audio_ = nullptr;
  std::vector<std::string> log_;
  engine::LogSink previousSink_;
};
