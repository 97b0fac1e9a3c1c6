// Cost of the answer history and of backup and restore:
// - one end-of-frame commit of a 40 KB word list, with and without one answer
//   appended to the history in the same transaction (goal: the answer adds at most
//   10 %);
// - `motmot export` and `motmot import` of a store with 100,000 answers, against
//   `sqlite3 FILE .dump` of the same store (goal: each at most 2x the dump).
// The benchmarks are measured interleaved at random in one run; the medians and
// their ratios are printed at the end. Files go to a fresh folder under TMPDIR.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include "engine/PrefStore.h"
#include "app/BackupCommand.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kRecordBytes = 40 * 1024;
constexpr int kHistoryRows = 100000;

fs::path& BenchFolder() {
  static fs::path folder;
  return folder;
}

// A stored word list of about 40 KB that differs from the previous one, so that
// every save really writes.
const std::string& NextRecord() {
  static const std::string head = "{\"Items\":[{\"wordID\":1,\"wordNameEn\":\"";
  static std::string record = head + std::string(kRecordBytes, 'a') + "\"}]}";
  static size_t counter = 0;
  const std::string stamp = std::to_string(++counter);
  record.replace(head.size(), stamp.size(), stamp);
  return record;
}

void CommitFrames(benchmark::State& state, const char* file, bool withAnswer) {
  engine::PrefStore store((BenchFolder() / file).string());
  int frame = 0;
  for (auto _ : state) {
    store.SetString("words", NextRecord());
    store.SetInt("points", ++frame);
    if (withAnswer) store.AppendAnswer({.wordID = 1 + frame % 100, .mode = "quiz", .right = true, .time = frame});
    if (!store.Commit()) return state.SkipWithError("commit failed");
  }
}

void BM_FrameCommit(benchmark::State& state) { CommitFrames(state, "plain.sqlite", false); }
void BM_FrameCommitWithAnswer(benchmark::State& state) { CommitFrames(state, "answer.sqlite", true); }

fs::path HistoryDir() { return BenchFolder() / "history"; }
fs::path ExportFile() { return BenchFolder() / "progress.json"; }

void MakeHistoryStore() {
  engine::PrefStore store((HistoryDir() / "prefs.sqlite").string());
  store.SetString("words", NextRecord());
  store.SetInt("points", 4200);
  for (int i = 0; i < kHistoryRows; ++i)
    store.AppendAnswer({.wordID = 1 + i % 100, .mode = i % 3 ? "quiz" : "learn", .right = i % 4 != 0,
                        .time = 1'760'000'000 + i});
  store.Commit();
}

void BM_Export100k(benchmark::State& state) {
  std::ostringstream out, err;
  for (auto _ : state)
    if (backup::RunExportCommand({"--data-dir", HistoryDir().string(), ExportFile().string()}, {}, out, err) != 0)
      return state.SkipWithError(err.str().c_str());
}

void BM_Import100k(benchmark::State& state) {
  std::ostringstream out, err;
  const fs::path target = BenchFolder() / "imported";
  for (auto _ : state)
    if (backup::RunImportCommand({"--data-dir", target.string(), ExportFile().string()}, {}, out, err) != 0)
      return state.SkipWithError(err.str().c_str());
}

void BM_SqliteDump100k(benchmark::State& state) {
  const std::string command = "sqlite3 '" + (HistoryDir() / "prefs.sqlite").string() + "' .dump > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) return state.SkipWithError("sqlite3 .dump failed");
}

BENCHMARK(BM_FrameCommit)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(0.2);
BENCHMARK(BM_FrameCommitWithAnswer)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(0.2);
BENCHMARK(BM_Export100k)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Import100k)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqliteDump100k)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Prints the runs as usual and keeps the median real time of each benchmark.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatios() const {
    PrintRatio("BM_FrameCommitWithAnswer", "BM_FrameCommit", "a frame's commit with one answer", 1.10);
    PrintRatio("BM_Export100k", "BM_SqliteDump100k", "export of 100,000 answers", 2);
    PrintRatio("BM_Import100k", "BM_SqliteDump100k", "import of 100,000 answers", 2);
  }

 private:
  void PrintRatio(const char* measured, const char* floor, const char* what, double goal) const {
    const auto m = medians_.find(measured);
    const auto f = medians_.find(floor);
    if (m == medians_.end() || f == medians_.end()) return;
    std::printf("%s: median %.3g against %.3g (%s), ratio %.2f (goal <= %.2f)\n", what, m->second, f->second, floor,
                m->second / f->second, goal);
  }

  std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> arguments = bench::ArgumentsWithDefaults(argc, argv, 9);
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;

  BenchFolder() = fs::temp_directory_path() / ("motmot-history-bench-" + std::to_string(getpid()));
  fs::create_directories(BenchFolder());
  MakeHistoryStore();
  std::ostringstream out, err;
  backup::RunExportCommand({"--data-dir", HistoryDir().string(), ExportFile().string()}, {}, out, err);
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  fs::remove_all(BenchFolder());
  return 0;
}
