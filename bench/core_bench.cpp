// Cost of the stored word list: SaveWordValuesJSON of the 100 catalogue words plus
// the end-of-frame commit to a real file store, against one atomic replace of a
// plain file with the same bytes (temporary file, fsync, rename), measured
// alternately in one run; and LoadWordValuesJSON of the same text. The medians and
// the save ratio are printed at the end.
//
// Files go to a fresh folder under the system temporary folder (TMPDIR), which
// should sit on the disk the game writes to.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "AtomicReplace.h"

#include "core/GlobalsManager.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kSaveName = "BM_SaveWordList";
constexpr const char* kReplaceName = "BM_ReplaceFile";
constexpr const char* kLoadName = "BM_LoadWordList";

fs::path& BenchFolder() {
  static fs::path folder;
  return folder;
}

std::map<std::string, std::vector<double>>& Samples() {
  static std::map<std::string, std::vector<double>> samples;
  return samples;
}

// A fresh install's word list, taught in French.
void BuildWordList() {
  GlobalsManager::ResetForTests();
  GlobalsManager::appLanguage = "fr";
  GlobalsManager::wordList.clear();
  GlobalsManager::InitVocabulary();
}

// Changes one status so that every save writes a different text.
void ToggleOneStatus(std::size_t round) {
  auto& word = GlobalsManager::wordList[round % GlobalsManager::wordList.size()];
  word->learnStatus = 1 - word->learnStatus;
}


template <class Work>
void Timed(benchmark::State& state, const char* name, Work work) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count() / 1000.0);
    Samples()[name].push_back(took.count());
  }
}

// Save and plain-file replace alternate inside one benchmark, so that both see the
// same state of the disk.
void BM_SaveAgainstReplace(benchmark::State& state) {
  engine::SetPrefs(std::make_unique<engine::PrefStore>((BenchFolder() / "prefs.sqlite").string()));
  if (!engine::Prefs().IsPersistent()) {
    state.SkipWithError("the preference store could not open its file");
    return;
  }
  BuildWordList();
  const fs::path plain = BenchFolder() / "words.json";
  std::size_t round = 0;
  for (auto _ : state) {
    ToggleOneStatus(round++);
    const auto saveStart = std::chrono::steady_clock::now();
    const std::string text = GlobalsManager::SaveWordValuesJSON();
    if (!engine::Prefs().Commit()) state.SkipWithError("commit failed");
    const std::chrono::duration<double, std::milli> save = std::chrono::steady_clock::now() - saveStart;

    const auto replaceStart = std::chrono::steady_clock::now();
    if (!ReplaceFileAtomically(plain, text)) state.SkipWithError("replace failed");
    const std::chrono::duration<double, std::milli> replace = std::chrono::steady_clock::now() - replaceStart;

    Samples()[kSaveName].push_back(save.count());
    Samples()[kReplaceName].push_back(replace.count());
    state.SetIterationTime((save + replace).count() / 1000.0);
  }
}
BENCHMARK(BM_SaveAgainstReplace)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_LoadWordList(benchmark::State& state) {
  engine::SetPrefs(std::make_unique<engine::PrefStore>());
  BuildWordList();
  GlobalsManager::SaveWordValuesJSON();
  Timed(state, kLoadName, [] { benchmark::DoNotOptimize(GlobalsManager::LoadWordValuesJSON()); });
}
BENCHMARK(BM_LoadWordList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(500);

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string pattern = (fs::temp_directory_path() / "motmot-core-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  BenchFolder() = pattern;
  engine::SetLogSink([](std::string_view) {});

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  const double save = Median(Samples()[kSaveName]);
  const double replace = Median(Samples()[kReplaceName]);
  const double load = Median(Samples()[kLoadName]);
  std::printf("median SaveWordValuesJSON + commit: %.3f ms\n", save);
  std::printf("median atomic file replace:         %.3f ms\n", replace);
  std::printf("save / replace:                     %.2f (goal <= 2)\n", replace > 0 ? save / replace : 0.0);
  std::printf("median LoadWordValuesJSON:          %.3f ms (goal <= 2 ms)\n", load);

  engine::SetPrefs(std::make_unique<engine::PrefStore>());
  fs::remove_all(BenchFolder());
  return 0;
}
