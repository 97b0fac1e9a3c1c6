// Downloadable categories: the install of one category from the build's package
// folder (the default file source), from the request to the moment the list may
// continue, against the same work done by the shell tools in the same run (curl,
// sha256sum, tar -x of the same archive); and the frame time of the learn category
// list while downloads run, with the screen drawn at 1280 x 720 by the game's
// software renderer. Reports medians, the ratio of the medians and the frame p99.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "app/Game.h"
#include "app/ScriptDriver.h"
#include "core/GlobalsManager.h"
#include "core/Packages.h"
#include "engine/Audio.h"
#include "engine/Cloud.h"
#include "engine/Download.h"
#include "engine/Engine.h"
#include "engine/PrefStore.h"
#include "engine/Resources.h"
#include "engine/Services.h"
#include "platform/sdl/Window.h"
#include "tests/screens/HubState.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCategory = 2;
constexpr int kFrames = 300;
const fs::path kPackages = fs::path(MOTMOT_RESOURCES).parent_path() / "packages";

using bench::Clock;
using bench::MillisecondsSince;
using bench::Percentile;

// A fresh data directory with the package source configured and the lists built.
void FreshInstallation(const fs::path& root) {
  packages::ResetForTests();
  GlobalsManager::ResetForTests();
  fs::remove_all(root);
  packages::Configure(root, engine::FolderUrl(kPackages));
  ChooseFirstCategory(1);
}

// Runs frames until the job ends; false when it failed.
bool RunToEnd(const std::shared_ptr<packages::Retrieval>& job) {
  for (;;) {
    engine::Engine::Get().Step(ScriptDriver::kFrameSeconds);
    auto state = job->Poll().state;
    if (state == packages::Retrieval::State::Succeeded) return true;
    if (state == packages::Retrieval::State::Failed) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

// curl + sha256sum + tar -x of the same archive; milliseconds, or -1 when a tool failed.
double ShellToolsInstall(const fs::path& work) {
  fs::remove_all(work);
  fs::create_directories(work / "content");
  const std::string name = "category" + std::to_string(kCategory) + ".tar.gz";
  const std::string archive = "'" + (work / "archive").string() + "'";
  const std::string command = "curl -s -o " + archive + " '" + engine::FolderUrl(kPackages) + name +
                              "' && sha256sum " + archive + " >/dev/null && tar -xzf " + archive + " -C '" +
                              (work / "content").string() + "'";
  const auto start = Clock::now();
  const int status = std::system(command.c_str());
  const double ms = MillisecondsSince(start);
  return status == 0 ? ms : -1;
}

void BM_InstallAgainstShellTools(benchmark::State& state) {
  if (!fs::exists(kPackages / "index.json")) return state.SkipWithError("no package folder; build the assets");
  bench::SetUpFakeEngine();
  const fs::path root = fs::temp_directory_path() / ("motmot-packages-bench-" + std::to_string(getpid()));
  std::vector<double> installs, tools;
  for (auto _ : state) {
    FreshInstallation(root / "data");
    const auto start = Clock::now();
    if (!RunToEnd(packages::Retrieval::Start(kCategory))) return state.SkipWithError("the install failed");
    installs.push_back(MillisecondsSince(start));
    const double shell = ShellToolsInstall(root / "tools");
    if (shell < 0) return state.SkipWithError("curl, sha256sum or tar failed");
    tools.push_back(shell);
  }
  packages::ResetForTests();
  fs::remove_all(root);
  const double install = Percentile(installs, 50), shell = Percentile(tools, 50);
  state.counters["install_median_ms"] = install;
  state.counters["tools_median_ms"] = shell;
  state.counters["ratio"] = install / shell;
  state.SetLabel("category " + std::to_string(kCategory));
}

// Frames of the learn category list, drawn, while one download after the other runs.
void BM_ListFrameDuringDownload(benchmark::State& state) {
  if (!fs::exists(kPackages / "index.json")) return state.SkipWithError("no package folder; build the assets");
  bench::SetUpFakeEngine();
  const fs::path root = fs::temp_directory_path() / ("motmot-packages-frame-bench-" + std::to_string(getpid()));
  FreshInstallation(root);
  engine::Engine& engine = engine::Engine::Get();
  if (!engine.LoadSceneNow("learnCategory")) return state.SkipWithError("cannot load learnCategory");
  ScriptDriver driver(std::cout);
  driver.Settle();
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  SDL_InitSubSystem(SDL_INIT_VIDEO);
  {
    platform_sdl::WindowOptions options;
    options.width = 1280;
    options.height = 720;
    std::string error;
    auto window = platform_sdl::GameWindow::Open(options, &error);
    if (!window) return state.SkipWithError(error.c_str());
    window->Draw(engine.ActiveScene(), true);
    window->Present();
    std::vector<double> frames;
    std::shared_ptr<packages::Retrieval> job;
    int downloads = 0;
    for (auto _ : state) {
      if (!job || job->Poll().state != packages::Retrieval::State::Running) {
        job = packages::Retrieval::Start(kCategory);
        ++downloads;
      }
      const auto start = Clock::now();
      engine.Step(ScriptDriver::kFrameSeconds);
      window->Draw(engine.ActiveScene(), true);
      window->Present();
      frames.push_back(MillisecondsSince(start));
    }
    packages::StopAll();
    state.counters["median_ms"] = Percentile(frames, 50);
    state.counters["p99_ms"] = Percentile(frames, 99);
    state.counters["downloads"] = downloads;
    state.SetLabel("learnCategory in " + window->RendererName());
  }
  engine.Reset();
  packages::ResetForTests();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  fs::remove_all(root);
}

BENCHMARK(BM_InstallAgainstShellTools)->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListFrameDuringDownload)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
