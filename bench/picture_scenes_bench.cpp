// Loading a picture-scene screen to its first frame at 1280 x 720 in the game's
// window with the software renderer: "learnPremium" and "playPremium" (each with a
// 2560 x 1440 background) against "start" in the same run. Every iteration loads
// the scene from its file, runs it until it has started and draws and presents
// its first frame, in one window whose renderer keeps what it loaded, as the game
// does from screen to screen. Reports the median and 99th percentile, the first
// (cold) load apart, and for the picture scenes the growth of the resident memory
// over that cold load against the decoded size of one background. The cold load
// of "learnPremium" is also timed after "startPremium" has been shown for a
// moment, as when a player chooses the scene (its background decoded meanwhile).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <unistd.h>

#include "bench/BenchSupport.h"
#include "bench/BenchWindow.h"
#include "app/Game.h"
#include "app/ScriptDriver.h"
#include "core/GlobalsManager.h"
#include "engine/Audio.h"
#include "engine/Cloud.h"
#include "engine/Display.h"
#include "engine/Engine.h"
#include "engine/PrefStore.h"
#include "engine/Resources.h"
#include "engine/Services.h"
#include "platform/sdl/Window.h"
#include "tests/screens/HubState.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720, kLoads = 60;
constexpr double kBackgroundBytes = 2560.0 * 1440.0 * 4.0;  // one decoded background, 32 bits a pixel

using bench::Clock;
using bench::MillisecondsSince;
using bench::Percentile;

double ResidentBytes() {
  long pages = 0, resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

void SetUpEngine() {
  bench::SetUpFakeEngine();
  ChooseFirstCategory(1);
  GlobalsManager::premiumGroup = 1;
}

// With `shownBefore`, that scene is on screen for a moment before the cold load.
void TimeLoad(benchmark::State& state, const std::string& scene, const std::string& shownBefore = "") {
  SetUpEngine();
  auto window = bench::OpenWindow(state, kWidth, kHeight);
  if (!window) return;
  engine::Engine& engine = engine::Engine::Get();
  ScriptDriver driver(std::cout);
  auto loadToFirstFrame = [&] {
    if (!engine.LoadSceneNow(scene)) return false;
    driver.Settle();
    window->Draw(engine.ActiveScene(), true);
    window->Present();
    return true;
  };
  engine::SetDisplay(std::make_unique<platform_sdl::WindowDisplay>(*window));
  if (!shownBefore.empty()) {
    if (!engine.LoadSceneNow(shownBefore)) return state.SkipWithError(("cannot load scene " + shownBefore).c_str());
    driver.Settle();
    window->Draw(engine.ActiveScene(), true);
    window->Present();
    SDL_Delay(200);  // a player reading the choices
  }
  const double before = ResidentBytes();
  auto start = Clock::now();
  if (!loadToFirstFrame()) return state.SkipWithError(("cannot load scene " + scene).c_str());
  state.counters["cold_ms"] = MillisecondsSince(start);
  state.counters["cold_rss_per_background"] = (ResidentBytes() - before) / kBackgroundBytes;
  std::vector<double> loads;
  for (auto _ : state) {
    start = Clock::now();
    loadToFirstFrame();
    loads.push_back(MillisecondsSince(start));
  }
  state.counters["median_ms"] = Percentile(loads, 50);
  state.counters["p99_ms"] = Percentile(loads, 99);
  state.SetLabel(scene + (shownBefore.empty() ? "" : " after " + shownBefore) + " in " + window->RendererName());
  engine::SetDisplay(nullptr);
  window.reset();
  engine.Reset();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void BM_StartLoad(benchmark::State& state) { TimeLoad(state, "start"); }
void BM_LearnPremiumLoad(benchmark::State& state) { TimeLoad(state, "learnPremium"); }
void BM_PlayPremiumLoad(benchmark::State& state) { TimeLoad(state, "playPremium"); }
void BM_LearnPremiumAfterChoosing(benchmark::State& state) { TimeLoad(state, "learnPremium", "startPremium"); }

BENCHMARK(BM_StartLoad)->Iterations(kLoads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LearnPremiumLoad)->Iterations(kLoads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayPremiumLoad)->Iterations(kLoads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LearnPremiumAfterChoosing)->Iterations(kLoads)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
