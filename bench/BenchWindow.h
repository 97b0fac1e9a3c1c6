// The game's window for the frame benchmarks: width x height on SDL's dummy video
// driver unless SDL_VIDEODRIVER names another, or null with the benchmark skipped
// saying why it did not open.
#pragma once
#include <cstdlib>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <SDL.h>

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

}  // namespace bench
