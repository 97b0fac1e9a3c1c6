// The game's window for the frame benchmarks: width x height on SDL's dummy video
// driver unless SDL_VIDEODRIVER names another, or null with the benchmark skipped
// saying why it did not open; and the timing of the active scene's frames in it.
#pragma once
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <SDL.h>

#include "app/ScriptDriver.h"
#include "bench/BenchSupport.h"
#include "engine/Engine.h"
#include "platform/sdl/Window.h"

namespace bench {

inline std::unique_ptr<platform_sdl::GameWindow> OpenWindow(benchmark::State& state, int width, int height) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  SDL_InitSubSystem(SDL_INIT_VIDEO);
  platform_sdl::WindowOptions options;
  options.width = width;
  options.height = height;
  std::string error;
  auto window = platform_sdl::GameWindow::Open(options, &error);
  if (!window) state.SkipWithError(error.c_str());
  return window;
}

// The active scene's frames in `window`, in milliseconds: one frame drawn first and
// not timed (pictures and labels cached, as after a screen's first frame), then for
// each iteration one engine step, a full redraw and a present.
inline std::vector<double> TimeActiveSceneFrames(benchmark::State& state, platform_sdl::GameWindow& window) {
  engine::Engine& engine = engine::Engine::Get();
  window.Draw(engine.ActiveScene(), true);
  window.Present();
  std::vector<double> frames;
  for (auto _ : state) {
    auto start = Clock::now();
    engine.Step(ScriptDriver::kFrameSeconds);
    window.Draw(engine.ActiveScene(), true);
    window.Present();
    frames.push_back(MillisecondsSince(start));
  }
  return frames;
}

}  // namespace bench
