// The recording fakes of the platform, cloud and audio services, installed
// together for a test, with pointers to read what they recorded.
#pragma once
#include <memory>

#include "engine/Audio.h"
#include "engine/Cloud.h"
#include "engine/PrefStore.h"
#include "engine/Services.h"

struct Fakes {
  // An in-memory store and every fake in place of the real services.
  void Install() {
    engine::SetPrefs(std::make_unique<engine::PrefStore>());
    auto audioDevice = std::make_unique<engine::RecordingAudioDevice>();
    audio = audioDevice.get();
    engine::SetAudioDevice(std::move(audioDevice));
    auto platform = std::make_unique<engine::RecordingServices>();
    services = platform.get();
    engine::SetPlatformServices(std::move(platform));
    auto check = std::make_unique<engine::ScriptedCloudPlatform>();
    cloud = check.get();
    auto events = std::make_unique<engine::RecordingAnalytics>();
    analytics = events.get();
    auto messages = std::make_unique<engine::DirectPushMessaging>();
    push = messages.get();
    engine::Cloud::Install(std::move(check), std::move(events), std::move(messages));
  }

  engine::RecordingAudioDevice* audio = nullptr;
  engine::RecordingServices* services = nullptr;
  engine::ScriptedCloudPlatform* cloud = nullptr;
  engine::RecordingAnalytics* analytics = nullptr;
  engine::DirectPushMessaging* push = nullptr;
};
