// Downloadable categories: the install of one category from the build's package
// folder (the default file source), and of a generated category of 5,000 words,
// from the request to the moment the list may continue, against the same work done
// by the shell tools in the same run (curl, sha256sum, tar -x of the same archive);
// and the frame time of the learn category list while downloads run, with the
// screen drawn at 1280 x 720 by the game's software renderer. Reports medians, the
// ratio of the medians and the frame p99.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
#include "engine/PackageArchive.h"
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
void FreshInstallation(const fs::path& root, const fs::path& source = kPackages) {
  packages::ResetForTests();
  GlobalsManager::ResetForTests();
  fs::remove_all(root);
  packages::Configure(root, engine::FolderUrl(source));
  ChooseFirstCategory(1);
}

void WriteFile(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// A package source of one category of `words` words, each with a small picture and
// a French recording, packed by tar; false when tar failed.
bool MakeLargeSource(const fs::path& folder, int words) {
  fs::remove_all(folder);
  const fs::path content = folder / "content";
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(2000, 'p');
  const std::string ogg = "OggS" + std::string(3000, 'o');
  std::string manifest = R"({"format":1,"categoryID":)" + std::to_string(kCategory) +
                         R"(,"names":{"en":"Many things","fr":"Beaucoup de choses"},"words":[)";
  for (int i = 1; i <= words; ++i) {
    const std::string id = std::to_string(kCategory * 1000000 + i);
    manifest += (i > 1 ? "," : "") + (R"({"wordID":)" + id + R"(,"wordNameEn":"thing )" + id +
                                      R"(","wordNameFr":"la chose )" + id + R"(","wordNameDe":"das Ding )" + id + "\"}");
    WriteFile(content / "images" / (id + ".png"), png);
    WriteFile(content / "soundsfr" / (id + ".ogg"), ogg);
  }
  WriteFile(content / "manifest.json", manifest + "]}");
  WriteFile(content / "icon.png", png);
  const fs::path archive = folder / ("category" + std::to_string(kCategory) + ".tar.gz");
  const std::string command =
      "tar -czf '" + archive.string() + "' -C '" + content.string() + "' manifest.json icon.png images soundsfr";
  if (std::system(command.c_str()) != 0) return false;
  const std::string index = R"({"format":1,"categories":[{"id":)" + std::to_string(kCategory) +
                            R"(,"names":{"en":"Many things"},"icon":"icon.png","size":)" +
                            std::to_string(fs::file_size(archive)) + R"(,"sha256":")" + engine::Sha256OfFile(archive) +
                            R"(","address":")" + archive.filename().string() + "\"}]}";
  WriteFile(folder / "index.json", index);
  WriteFile(folder / "icon.png", png);
  return true;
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
double ShellToolsInstall(const fs::path& work, const fs::path& source) {
  fs::remove_all(work);
  fs::create_directories(work / "content");
  const std::string name = "category" + std::to_string(kCategory) + ".tar.gz";
  const std::string archive = "'" + (work / "archive").string() + "'";
  const std::string command = "curl -s -o " + archive + " '" + engine::FolderUrl(source) + name +
                              "' && sha256sum " + archive + " >/dev/null && tar -xzf " + archive + " -C '" +
                              (work / "content").string() + "'";
  const auto start = Clock::now();
  const int status = std::system(command.c_str());
  const double ms = MillisecondsSince(start);
  return status == 0 ? ms : -1;
}

// Installs from `source` and with the shell tools in turn; the medians and their ratio.
void InstallAgainstShellTools(benchmark::State& state, const fs::path& source, const fs::path& root) {
  std::vector<double> installs, tools;
  for (auto _ : state) {
    FreshInstallation(root / "data", source);
    const auto start = Clock::now();
    if (!RunToEnd(packages::Retrieval::Start(kCategory))) {
      packages::ResetForTests();
      return state.SkipWithError("the install failed");
    }
    installs.push_back(MillisecondsSince(start));
    state.counters["words"] = GlobalsManager::GetCategoryWordsCount(kCategory);
    const double shell = ShellToolsInstall(root / "tools", source);
    if (shell < 0) return state.SkipWithError("curl, sha256sum or tar failed");
    tools.push_back(shell);
  }
  packages::ResetForTests();
  const double install = Percentile(installs, 50), shell = Percentile(tools, 50);
  state.counters["install_median_ms"] = install;
  state.counters["tools_median_ms"] = shell;
  state.counters["ratio"] = install / shell;
}

void BM_InstallAgainstShellTools(benchmark::State& state) {
  if (!fs::exists(kPackages / "index.json")) return state.SkipWithError("no package folder; build the assets");
  bench::SetUpFakeEngine();
  const fs::path root = fs::temp_directory_path() / ("motmot-packages-bench-" + std::to_string(getpid()));
  InstallAgainstShellTools(state, kPackages, root);
  fs::remove_all(root);
  state.SetLabel("category " + std::to_string(kCategory));
}

void BM_LargeCategoryAgainstShellTools(benchmark::State& state) {
  constexpr int kWords = 5000;
  bench::SetUpFakeEngine();
  const fs::path root = fs::temp_directory_path() / ("motmot-packages-large-bench-" + std::to_string(getpid()));
  if (!MakeLargeSource(root / "source", kWords)) return state.SkipWithError("tar could not pack the category");
  InstallAgainstShellTools(state, root / "source", root);
  fs::remove_all(root);
  state.SetLabel(std::to_string(kWords) + " words");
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
BENCHMARK(BM_LargeCategoryAgainstShellTools)->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListFrameDuringDownload)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
