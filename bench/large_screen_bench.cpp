// Every screen at 2560 x 1440 in the game's window with the software renderer (the
// dummy video driver unless SDL_VIDEODRIVER says otherwise): each scene of the
// scene folder is loaded from its file on an in-memory store with the recording
// fakes, run until it has started, then timed over 120 frames of one engine step
// plus a full redraw and present. The floor, in the same run, is a plain SDL
// program's frame at the same size: one full-screen picture copied and presented.
// Prints each screen's median and 99th percentile with its ratio to the floor, and
// the screens whose 99th percentile passes 16.7 ms (goal: none).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "app/ScriptDriver.h"
#include "bench/BenchSupport.h"
#include "bench/BenchWindow.h"
#include "core/GlobalsManager.h"
#include "engine/Engine.h"
#include "platform/sdl/Window.h"
#include "tests/screens/HubState.h"

namespace {

constexpr int kWidth = 2560, kHeight = 1440, kFrames = 120;
constexpr double kFrameBudgetMs = 1000.0 / 60;

using bench::Clock;
using bench::MillisecondsSince;
using bench::Percentile;

struct Figures {
  double median = 0, p99 = 0;
};
std::map<std::string, Figures>& Results() {
  static std::map<std::string, Figures> results;
  return results;
}

std::vector<std::string> SceneNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(MOTMOT_SOURCE_DIR "/scenes"))
    if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

void Record(benchmark::State& state, const std::string& name, const std::vector<double>& frames) {
  Figures figures{Percentile(frames, 50), Percentile(frames, 99)};
  state.counters["median_ms"] = figures.median;
  state.counters["p99_ms"] = figures.p99;
  Results()[name] = figures;
}

// The plain program: a full-screen picture (a picture-scene background) copied and presented.
void BM_PlainFullScreenPicture(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  SDL_InitSubSystem(SDL_INIT_VIDEO);
  SDL_Window* window = SDL_CreateWindow("floor", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  SDL_Texture* picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kWidth, kHeight);
  std::vector<Uint32> pixels(static_cast<std::size_t>(kWidth) * kHeight);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | static_cast<Uint32>(i * 2654435761u >> 8);
  SDL_UpdateTexture(picture, nullptr, pixels.data(), kWidth * 4);
  std::vector<double> frames;
  for (auto _ : state) {
    auto start = Clock::now();
    SDL_RenderCopy(renderer, picture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    frames.push_back(MillisecondsSince(start));
  }
  Record(state, "(plain full-screen picture)", frames);
  SDL_DestroyTexture(picture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void TimeScreen(benchmark::State& state, const std::string& scene) {
  bench::SetUpFakeEngine();
  ChooseFirstCategory(1);
  GlobalsManager::premiumGroup = 1;
  engine::Engine& engine = engine::Engine::Get();
  if (!engine.LoadSceneNow(scene)) return state.SkipWithError(("cannot load scene " + scene).c_str());
  ScriptDriver(std::cout).Settle();
  {
    auto window = bench::OpenWindow(state, kWidth, kHeight);
    if (!window) return;
    Record(state, scene, bench::TimeActiveSceneFrames(state, *window));
    state.SetLabel(engine.ActiveSceneName() + " in " + window->RendererName());
  }
  engine.Reset();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void PrintSummary() {
  const auto floor = Results().find("(plain full-screen picture)");
  if (floor == Results().end()) return;
  std::vector<std::string> over;
  std::printf("at %d x %d, floor (plain full-screen picture) %.2f ms median\n", kWidth, kHeight, floor->second.median);
  for (const auto& [name, figures] : Results()) {
    if (name == floor->first) continue;
    std::printf("  %-20s median %6.2f ms  p99 %6.2f ms  median / floor %5.2f\n", name.c_str(), figures.median,
                figures.p99, figures.median / floor->second.median);
    if (figures.p99 >= kFrameBudgetMs) over.push_back(name);
  }
  std::printf("screens with p99 at or over %.1f ms: %zu", kFrameBudgetMs, over.size());
  for (const std::string& name : over) std::printf(" %s", name.c_str());
  std::printf("   (goal: none)\n");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("BM_PlainFullScreenPicture", BM_PlainFullScreenPicture)
      ->Iterations(kFrames)
      ->Unit(benchmark::kMillisecond);
  for (const std::string& scene : SceneNames())
    benchmark::RegisterBenchmark(("BM_Screen/" + scene).c_str(), [scene](benchmark::State& state) { TimeScreen(state, scene); })
        ->Iterations(kFrames)
        ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintSummary();
}
