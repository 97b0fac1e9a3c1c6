// Long lists: the my-words screen with 100 and 2,000 learnt words and the learn
// and game category lists with 1, 4 (a full view) and 100 categories, in the
// game's window at 1280 x 720 with the software renderer. Each list is timed over
// 300 frames of one engine step plus a full redraw and present (median and 99th
// percentile), and on opening (loading the scene to its first drawn frame). The
// long list's frame is reported as a ratio of the shortest one's and of a full
// view's in the same run (goal: at most 1.2), its opening against one frame's time
// at 60 Hz (goal: at most 16.7 ms), with the load average before and after.
#include <benchmark/benchmark.h>

#include <cstdlib>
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
#include "core/Records.h"
#include "engine/Engine.h"
#include "platform/sdl/Window.h"
#include "tests/screens/HubState.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720, kFrames = 300, kOpens = 20;

using bench::Clock;
using bench::MillisecondsSince;
using bench::Percentile;

// Every frame's and every opening's time by list and length, over the interleaved
// repetitions, for the medians printed at the end.
using Samples = std::map<std::string, std::map<int, std::vector<double>>>;
Samples& FrameSamples() {
  static Samples samples;
  return samples;
}
Samples& OpenSamples() {
  static Samples samples;
  return samples;
}

// The categories that fill the list's view: a list of them draws as much as any longer one.
constexpr int kFullView = 4;

// `count` learnt words: the built-in ones, then copies of them under word ids of
// their own (as words of downloaded categories would be).
void LearnWords(int count) {
  const WordList builtIn = GlobalsManager::wordList;
  GlobalsManager::wordList.clear();
  for (int i = 0; i < count; ++i) {
    auto word = std::make_shared<Word>(*builtIn[i % builtIn.size()]);
    if (i >= static_cast<int>(builtIn.size())) word->wordID = 100000 + i;
    word->learnStatus = 1;
    GlobalsManager::wordList.push_back(word);
  }
}

// `count` categories: the built-in one, then copies of it with ids and names of their own.
void OfferCategories(int count) {
  const auto first = GlobalsManager::categoryList.front();
  GlobalsManager::categoryList.clear();
  for (int i = 0; i < count; ++i) {
    auto category = std::make_shared<Category>(*first);
    category->categoryID = first->categoryID + i;
    if (i > 0) category->categoryName = "Category " + std::to_string(i + 1);
    GlobalsManager::categoryList.push_back(category);
  }
}

void SetUpList(const std::string& scene, int count) {
  bench::SetUpFakeEngine();
  ChooseFirstCategory(1);
  GlobalsManager::selectedGameType = 2;  // the picture quiz's list
  if (scene == "myWords") LearnWords(count);
  else OfferCategories(count);
}

void TimeListFrame(benchmark::State& state, const std::string& scene) {
  const int count = static_cast<int>(state.range(0));
  SetUpList(scene, count);
  engine::Engine& engine = engine::Engine::Get();
  if (!engine.LoadSceneNow(scene)) return state.SkipWithError(("cannot load scene " + scene).c_str());
  ScriptDriver(std::cout).Settle();
  {
    auto window = bench::OpenWindow(state, kWidth, kHeight);
    if (!window) return;
    const std::vector<double> frames = bench::TimeActiveSceneFrames(state, *window);
    state.counters["median_ms"] = Percentile(frames, 50);
    state.counters["p99_ms"] = Percentile(frames, 99);
    auto& all = FrameSamples()[scene][count];
    all.insert(all.end(), frames.begin(), frames.end());
    state.SetLabel(scene + " with " + std::to_string(count) + " in " + window->RendererName());
  }
  engine.Reset();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// From the scene's load to its first frame drawn and presented.
void TimeListOpen(benchmark::State& state, const std::string& scene) {
  const int count = static_cast<int>(state.range(0));
  engine::Engine& engine = engine::Engine::Get();
  {
    auto window = bench::OpenWindow(state, kWidth, kHeight);
    if (!window) return;
    std::vector<double> opens;
    for (auto _ : state) {
      state.PauseTiming();
      SetUpList(scene, count);
      state.ResumeTiming();
      auto start = Clock::now();
      if (!engine.LoadSceneNow(scene)) return state.SkipWithError(("cannot load scene " + scene).c_str());
      ScriptDriver(std::cout).Settle();
      window->Draw(engine.ActiveScene(), true);
      window->Present();
      opens.push_back(MillisecondsSince(start));
    }
    state.counters["median_ms"] = Percentile(opens, 50);
    state.counters["p99_ms"] = Percentile(opens, 99);
    auto& all = OpenSamples()[scene][count];
    all.insert(all.end(), opens.begin(), opens.end());
    state.SetLabel(scene + " with " + std::to_string(count));
  }
  engine.Reset();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void BM_MyWordsFrame(benchmark::State& state) { TimeListFrame(state, "myWords"); }
void BM_CategoryListFrame(benchmark::State& state) { TimeListFrame(state, "learnCategory"); }
void BM_GameCategoryListFrame(benchmark::State& state) { TimeListFrame(state, "gameCategory"); }
void BM_MyWordsOpen(benchmark::State& state) { TimeListOpen(state, "myWords"); }
void BM_CategoryListOpen(benchmark::State& state) { TimeListOpen(state, "learnCategory"); }
void BM_GameCategoryListOpen(benchmark::State& state) { TimeListOpen(state, "gameCategory"); }

BENCHMARK(BM_MyWordsFrame)->Arg(100)->Arg(2000)->Iterations(kFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CategoryListFrame)->Arg(1)->Arg(kFullView)->Arg(100)->Iterations(kFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameCategoryListFrame)->Arg(1)->Arg(kFullView)->Arg(100)->Iterations(kFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MyWordsOpen)->Arg(2000)->Iterations(kOpens)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CategoryListOpen)->Arg(100)->Iterations(kOpens)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameCategoryListOpen)->Arg(100)->Iterations(kOpens)->Unit(benchmark::kMillisecond);

void PrintLoad(const char* when) {
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) == 3) std::printf("load average %s: %.2f %.2f %.2f\n", when, load[0], load[1], load[2]);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> arguments = bench::ArgumentsWithDefaults(argc, argv, 5);
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  PrintLoad("before");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintLoad("after");
  for (const auto& [scene, lengths] : FrameSamples()) {
    if (lengths.size() < 2) continue;
    const int longCount = lengths.rbegin()->first;
    const double longMs = Percentile(lengths.rbegin()->second, 50);
    for (const auto& [shortCount, frames] : lengths) {
      if (shortCount == longCount) continue;
      const double shortMs = Percentile(frames, 50);
      std::printf("%s frame: %d items %.2f ms, %d items %.2f ms, ratio %.2f (goal: at most 1.2)\n", scene.c_str(),
                  longCount, longMs, shortCount, shortMs, longMs / shortMs);
    }
  }
  for (const auto& [scene, lengths] : OpenSamples())
    for (const auto& [length, opens] : lengths)
      std::printf("%s opening with %d items: %.2f ms (goal: at most 16.7 ms)\n", scene.c_str(), length,
                  Percentile(opens, 50));
}
