// What the benchmark programs share: timing in milliseconds and percentiles of a
// sample, the engine set up on an in-memory store with recording fakes, and the
// default flags that interleave repetitions at random.
#pragma once
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/Game.h"
#include "core/GlobalsManager.h"
#include "engine/Audio.h"
#include "engine/Cloud.h"
#include "engine/Engine.h"
#include "engine/PrefStore.h"
#include "engine/Resources.h"
#include "engine/Services.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The value below which `percent` % of the sample lies (the sample is copied).
inline double Percentile(std::vector<double> ms, int percent) {
  std::sort(ms.begin(), ms.end());
  return ms[std::min(ms.size() - 1, ms.size() * percent / 100)];
}

// The engine on an in-memory store with recording audio, services and cloud fakes,
// the game's scenes and behaviours, and the shared state as at a first start.
inline void SetUpFakeEngine() {
  engine::Engine::Get().Reset();
  engine::SetPrefs(std::make_unique<engine::PrefStore>());
  engine::SetAudioDevice(std::make_unique<engine::RecordingAudioDevice>());
  engine::SetPlatformServices(std::make_unique<engine::RecordingServices>());
  engine::Cloud::Install(std::make_unique<engine::ScriptedCloudPlatform>(),
                         std::make_unique<engine::RecordingAnalytics>(), std::make_unique<engine::DirectPushMessaging>());
  engine::Resources::SetRoot(MOTMOT_RESOURCES);
  engine::Engine::Get().SetSceneDirectory(MOTMOT_SOURCE_DIR "/scenes");
  RegisterAllBehaviours();
  GlobalsManager::ResetForTests();
}

// The command line with default flags first (repetitions interleaved at random, so
// the benchmarks compared are measured alternately under the same conditions, and
// only their aggregates reported); flags given on the command line come later and win.
inline std::vector<char*> ArgumentsWithDefaults(int argc, char** argv, int repetitions) {
  static std::vector<std::string> defaults;
  defaults = {"--benchmark_repetitions=" + std::to_string(repetitions), "--benchmark_enable_random_interleaving=true",
              "--benchmark_report_aggregates_only=true"};
  std::vector<char*> arguments = {argv[0]};
  for (std::string& flag : defaults) arguments.push_back(flag.data());
  arguments.insert(arguments.end(), argv + 1, argv + argc);
  return arguments;
}

}  // namespace bench
