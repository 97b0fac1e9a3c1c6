// Frame time of the real screens "start", "learn", "gameQuiz" and "gameFall" (while
// both pictures run) at 1280 x 720 in
// the game's window with the software renderer (the dummy video driver unless
// SDL_VIDEODRIVER says otherwise). Each scene is loaded from its file on an
// in-memory store with the recording fakes, run until it has started, then timed
// over 300 frames of one engine step plus a full redraw and present, so the figure
// is the cost of a frame in which the picture changes. Reports the median and
// 99th percentile of the whole frame and the median of the drawing alone. The
// input benchmarks count the frames from a touch or a typed key to the first
// frame whose picture shows its effect (the mark on a running picture, the colour
// of a letter button). The transition benchmarks time frames that all lie in a
// transition: the start screen fading in, and the flash cards sliding as the
// player pages forward and back every 0.3 s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "bench/BenchSupport.h"
#include "bench/BenchWindow.h"
#include "app/Game.h"
#include "tests/screens/HubState.h"
#include "app/ScriptDriver.h"
#include "core/GlobalsManager.h"
#include "engine/Audio.h"
#include "engine/Cloud.h"
#include "engine/Engine.h"
#include "engine/PrefStore.h"
#include "engine/Resources.h"
#include "engine/Services.h"
#include "engine/Transition.h"
#include "platform/sdl/Window.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720, kFrames = 300;

using bench::Clock;
using bench::MillisecondsSince;
using bench::Percentile;

// Loads `scene` as the start screen leaves it for `section` and runs `warmUp` seconds.
bool OpenScene(benchmark::State& state, const std::string& scene, int section, double warmUp) {
  bench::SetUpFakeEngine();
  if (section) ChooseFirstCategory(section);
  if (!engine::Engine::Get().LoadSceneNow(scene)) {
    state.SkipWithError(("cannot load scene " + scene).c_str());
    return false;
  }
  ScriptDriver driver(std::cout);
  driver.Settle();
  if (warmUp > 0) driver.RunCommand("wait " + std::to_string(warmUp));
  return true;
}

// Times frames of `scene` as TimeScene does; `everyFrame` runs before each step.
template <class EveryFrame>
void TimeFrames(benchmark::State& state, const std::string& scene, int section, double warmUp,
                EveryFrame everyFrame) {
  engine::Engine& engine = engine::Engine::Get();
  if (!OpenScene(state, scene, section, warmUp)) return;
  {
    auto window = bench::OpenWindow(state, kWidth, kHeight);
    if (!window) return;
    window->Draw(engine.ActiveScene(), true);  // pictures and labels cached, as after a screen's first frame
    window->Present();
    std::vector<double> frames, draws;
    for (auto _ : state) {
      auto start = Clock::now();
      everyFrame();
      engine.Step(ScriptDriver::kFrameSeconds);
      auto drawStart = Clock::now();
      window->Draw(engine.ActiveScene(), true);
      window->Present();
      draws.push_back(MillisecondsSince(drawStart));
      frames.push_back(MillisecondsSince(start));
    }
    state.counters["median_ms"] = Percentile(frames, 50);
    state.counters["p99_ms"] = Percentile(frames, 99);
    state.counters["draw_median_ms"] = Percentile(draws, 50);
    state.SetLabel(engine.ActiveSceneName() + " in " + window->RendererName());
  }
  engine.Reset();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void TimeScene(benchmark::State& state, const std::string& scene, int section, double warmUp = 0) {
  TimeFrames(state, scene, section, warmUp, [] {});
}

// Runs `action` once every transition's length of frames, from the first frame on.
template <class Action>
auto EveryTransition(Action action) {
  const int frames = static_cast<int>(engine::kTransitionSeconds / ScriptDriver::kFrameSeconds);
  return [action, frames, n = 0]() mutable {
    if (n++ % frames == 0) action();
  };
}

void BM_StartFrame(benchmark::State& state) { TimeScene(state, "start", 0); }
void BM_StartFadeFrame(benchmark::State& state) {
  TimeFrames(state, "start", 0, 0.5,
             EveryTransition([] { engine::FadeInScene(*engine::Engine::Get().ActiveScene()); }));
}
void BM_LearnSlideFrame(benchmark::State& state) {
  TimeFrames(state, "learn", 3, 0.5, EveryTransition([forward = false]() mutable {
               forward = !forward;
               engine::Find(forward ? "btnNext" : "btnPrev")->GetComponent<engine::Button>()->Click();
             }));
}
void BM_LearnFrame(benchmark::State& state) { TimeScene(state, "learn", 3); }
void BM_QuizFrame(benchmark::State& state) { TimeScene(state, "gameQuiz", 2); }
// After the start countdown, while both pictures run towards the end zone.
void BM_FallFrame(benchmark::State& state) { TimeScene(state, "gameFall", 3, 2.1); }

// Frames from `input` to the first frame in which `shown` holds, at most 10.
template <class Input, class Shown>
int FramesToEffect(Input input, Shown shown) {
  input();
  for (int frames = 1; frames <= 10; ++frames) {
    engine::Engine::Get().Step(ScriptDriver::kFrameSeconds);
    if (shown()) return frames;
  }
  return 11;
}

// A touch on a running picture until its mark shows, turn after turn.
void BM_FallTouchToEffect(benchmark::State& state) {
  if (!OpenScene(state, "gameFall", 3, 2.1)) return;
  engine::Engine& engine = engine::Engine::Get();
  int worst = 0;
  for (auto _ : state) {
    engine::GameObject* picture = engine::Find("imgWord1");
    const engine::Rect r = picture->WorldRect();
    const engine::Vec2 at{r.x + r.w / 2, r.y + r.h / 2};
    worst = std::max(worst, FramesToEffect(
                                [&] {
                                  engine.PointerDown(at);
                                  engine.PointerUp(at);
                                },
                                [&] { return picture->Find("correct")->activeSelf() || picture->Find("wrong")->activeSelf(); }));
    state.PauseTiming();
    ScriptDriver driver(std::cout);
    driver.RunCommand("wait 0.8");
    // A lost word offers a continue for coins the bench's player has not got: a new game goes on.
    if (engine::Find("panelReward")->activeSelf() || engine::Find("checkpoint")->activeSelf())
      OpenScene(state, "gameFall", 3, 2.1);
    state.ResumeTiming();
  }
  state.counters["frames_to_effect_max"] = worst;
  engine.Reset();
}

// A typed letter until its button changes colour, on a fresh word each time.
void BM_TypeKeyToEffect(benchmark::State& state) {
  engine::Engine& engine = engine::Engine::Get();
  int worst = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!OpenScene(state, "gameType", 4, 0)) return;
    engine::GameObject* button = engine::Find("panelContent/btnLetter0");
    const engine::Color before = button->GetComponent<engine::Image>()->color;
    const std::string letter = button->Find("txtLetter")->GetComponent<engine::Text>()->text;
    state.ResumeTiming();
    worst = std::max(worst, FramesToEffect([&] { engine.TypeText(letter); },
                                           [&] { return !(button->GetComponent<engine::Image>()->color == before); }));
  }
  state.counters["frames_to_effect_max"] = worst;
  engine.Reset();
}

BENCHMARK(BM_StartFrame)->Iterations(kFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartFadeFrame)->Iterations(kFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LearnFrame)->Iterations(kFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LearnSlideFrame)->Iterations(kFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuizFrame)->Iterations(kFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FallFrame)->Iterations(kFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FallTouchToEffect)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeKeyToEffect)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
