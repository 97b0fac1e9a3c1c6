// Cost of the answer history as it grows, and of backup and restore:
// - start-up of the game (`motmot --headless --exit-after-first-frame`, a process
//   of its own) on a store of 1,000,000 answers against one of 1,000 (goal: at
//   most 1.15x);
// - the statistics, review and start screens opened on the store of 1,000,000
//   answers (goal: each under 16.7 ms, one frame);
// - one end-of-frame commit of a 40 KB word list with one answer, the word
//   figures kept up to date in the same transaction, against the same commit
//   with the answer alone, as before the figures were kept (goal: at most 1.10x);
//   and the commit without an answer, for scale;
// - `motmot export` and `motmot import` of 3,000,000 answers round trip: their
//   peak memory against sqlite3's own `.dump` and restore of the same store
//   (goal: at most 2x each), and their time.
// The timed benchmarks are measured interleaved at random in one run; the
// medians and their ratios are printed at the end, with the load average. Files
// go to a fresh folder under TMPDIR.
//
// bench/history_bench [benchmark flags]   (the game is MOTMOT_BINARY, the build's own)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/ScriptDriver.h"
#include "bench/BenchSupport.h"
#include "bench/MedianReporter.h"
#include "core/AnswerHistory.h"
#include "engine/PrefStore.h"
#include "engine/SqlitePrefBackend.h"
#include "engine/WallClock.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kRecordBytes = 40 * 1024;
constexpr int kSmallHistory = 1'000;
constexpr int kLargeHistory = 1'000'000;
constexpr int kRoundTripHistory = 3'000'000;
constexpr const char* kModes[] = {"learn", "quiz", "fall", "type", "reviewWord"};

fs::path& BenchFolder() {
  static fs::path folder;
  return folder;
}

fs::path DataDir(int answers) { return BenchFolder() / ("history-" + std::to_string(answers)); }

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

// A store as a faithful player leaves it: `answers` over the 100 words, ending
// now, with the word figures made and stored as the game makes them.
void MakeStore(int answers) {
  const fs::path dir = DataDir(answers);
  fs::create_directories(dir);
  engine::PrefChanges contents;
  contents.ints = {{"points", 4200}, {"totalCoins", 300}};
  contents.strings = {{"appVersion", GlobalsManager::appVersion}, {"rateRemind", "no"}};
  engine::PrefBackend::NewFile file((dir / "prefs.sqlite").string());
  const std::int64_t now = engine::WallClock::Now();
  for (int i = 0; i < answers; ++i)
    file.Append({.wordID = 1 + i % 100, .mode = kModes[i % 5], .right = i % 4 != 0, .tolerant = false,
                 .time = now - (answers - i) * 30LL});
  file.Finish(contents);
  engine::SetPrefs(std::make_unique<engine::PrefStore>((dir / "prefs.sqlite").string()));
  AnswerHistory::Reviews();
  engine::Prefs().Commit();
  engine::SetPrefs(nullptr);
}

// ---- processes ----

struct ProcessRun {
  int status = -1;
  double ms = 0;
  long peakKiB = 0;
};

// Runs a program to its end, its output to /dev/null and its input from `input`
// (or /dev/null), and measures its time and peak resident memory. The peak is
// read by /usr/bin/time, whose own child starts small: a child of this process
// would carry this process's peak across its exec.
ProcessRun RunProcess(std::vector<std::string> args, const std::string& input = "/dev/null",
                      const std::string& output = "/dev/null") {
  const fs::path peakFile = BenchFolder() / "peak-kib";
  args.insert(args.begin(), {"/usr/bin/time", "-f", "%M", "-o", peakFile.string()});
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ProcessRun run;
  const auto start = bench::Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) return run;
  int status = 0;
  waitpid(pid, &status, 0);
  run.ms = bench::MillisecondsSince(start);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream(peakFile) >> run.peakKiB;
  return run;
}

void TimeProcess(benchmark::State& state, const std::vector<std::string>& args) {
  for (auto _ : state) {
    const ProcessRun run = RunProcess(args);
    if (run.status != 0) return state.SkipWithError(("failed: " + args[0]).c_str());
    state.SetIterationTime(run.ms / 1000);
  }
}

// ---- start-up ----

std::vector<std::string> StartUp(int answers) {
  return {MOTMOT_BINARY, "--headless", "--exit-after-first-frame", "--data-dir", DataDir(answers).string()};
}

void BM_StartUp1k(benchmark::State& state) { TimeProcess(state, StartUp(kSmallHistory)); }
void BM_StartUp1M(benchmark::State& state) { TimeProcess(state, StartUp(kLargeHistory)); }

// ---- screens opened on a long history ----

// The game on the store of a million answers, as a running game has it.
void UseLargeStore() {
  bench::SetUpFakeEngine();
  engine::SetPrefs(std::make_unique<engine::PrefStore>((DataDir(kLargeHistory) / "prefs.sqlite").string()));
  engine::Engine::Get().LoadSceneNow("start");
  ScriptDriver(std::cout).Settle();
}

void TimeOpening(benchmark::State& state, const std::string& scene) {
  UseLargeStore();
  ScriptDriver driver(std::cout);
  for (auto _ : state) {
    const auto start = bench::Clock::now();
    if (!engine::Engine::Get().LoadSceneNow(scene)) return state.SkipWithError(("cannot load " + scene).c_str());
    driver.Settle();
    state.SetIterationTime(bench::MillisecondsSince(start) / 1000);
  }
  engine::SetPrefs(nullptr);
}

void BM_OpenStatistics1M(benchmark::State& state) { TimeOpening(state, "statistics"); }
void BM_OpenReview1M(benchmark::State& state) { TimeOpening(state, "review"); }
void BM_OpenStart1M(benchmark::State& state) { TimeOpening(state, "start"); }

// ---- one frame's commit ----

void CommitFrames(benchmark::State& state, const char* file, bool withAnswer, bool withFigures) {
  engine::PrefStore store((BenchFolder() / file).string());
  if (withFigures) store.Summaries(Leitner::Fold());
  int frame = 0;
  for (auto _ : state) {
    store.SetString("words", NextRecord());
    store.SetInt("points", ++frame);
    if (withAnswer) store.AppendAnswer({.wordID = 1 + frame % 100, .mode = "quiz", .right = true, .time = frame});
    if (!store.Commit()) return state.SkipWithError("commit failed");
  }
}

void BM_FrameCommit(benchmark::State& state) { CommitFrames(state, "plain.sqlite", false, false); }
void BM_FrameCommitWithAnswer(benchmark::State& state) { CommitFrames(state, "answer.sqlite", true, false); }
void BM_FrameCommitWithAnswerAndFigures(benchmark::State& state) {
  CommitFrames(state, "figures.sqlite", true, true);
}

BENCHMARK(BM_StartUp1k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StartUp1M)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenStatistics1M)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenReview1M)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenStart1M)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FrameCommit)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(0.2);
BENCHMARK(BM_FrameCommitWithAnswer)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(0.2);
BENCHMARK(BM_FrameCommitWithAnswerAndFigures)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(0.2);

// The goals of the history, each against its floor of the same run.
void PrintRatios(const bench::MedianReporter& reporter) {
  reporter.PrintRatio("BM_StartUp1M", "BM_StartUp1k", "start-up with 1,000,000 answers", 1.15);
  reporter.PrintRatio("BM_FrameCommitWithAnswerAndFigures", "BM_FrameCommitWithAnswer",
                      "a frame's commit with one answer and its word figures", 1.10);
  reporter.PrintRatio("BM_FrameCommitWithAnswer", "BM_FrameCommit", "a frame's commit with one answer (no figures)",
                      1.10);
  for (const char* open : {"BM_OpenStatistics1M", "BM_OpenReview1M", "BM_OpenStart1M"})
    if (const auto m = reporter.Median(open)) std::printf("%s: median %.2f ms (goal < 16.7 ms)\n", open, *m);
}

// ---- the round trip of 3,000,000 answers ----

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Export and import through the game, and sqlite3's dump and restore of the same
// store, three times each, alternately; prints the medians of time and peak memory.
void RoundTrip() {
  const fs::path store = DataDir(kRoundTripHistory) / "prefs.sqlite";
  const fs::path document = BenchFolder() / "progress.json";
  const fs::path dump = BenchFolder() / "dump.sql";
  std::map<std::string, std::vector<double>> ms, mib;
  for (int round = 0; round < 3; ++round) {
    const fs::path restored = BenchFolder() / ("restored-" + std::to_string(round));
    const fs::path imported = BenchFolder() / ("imported-" + std::to_string(round));
    const std::vector<std::pair<std::string, std::vector<std::string>>> runs = {
        {"export", {MOTMOT_BINARY, "export", "--data-dir", store.parent_path().string(), document.string()}},
        {"sqlite3 .dump", {"/usr/bin/sqlite3", store.string(), ".dump"}},
        {"import", {MOTMOT_BINARY, "import", "--data-dir", imported.string(), document.string()}},
        {"sqlite3 restore", {"/usr/bin/sqlite3", restored.string()}},
    };
    for (const auto& [name, args] : runs) {
      const bool restore = name == "sqlite3 restore";
      const ProcessRun run = RunProcess(args, restore ? dump.string() : "/dev/null",
                                        name == "sqlite3 .dump" ? dump.string() : "/dev/null");
      if (run.status != 0) {
        std::printf("round trip: %s failed (status %d)\n", name.c_str(), run.status);
        return;
      }
      ms[name].push_back(run.ms);
      mib[name].push_back(static_cast<double>(run.peakKiB) / 1024);
    }
    fs::remove_all(restored);
    fs::remove_all(imported);
  }
  for (const auto& [name, times] : ms)
    std::printf("%s of 3,000,000 answers: median %.0f ms, peak memory %.1f MiB\n", name.c_str(), Median(times),
                Median(mib[name]));
  std::printf("export peak memory against sqlite3 .dump: ratio %.2f (goal <= 2.00)\n",
              Median(mib["export"]) / Median(mib["sqlite3 .dump"]));
  std::printf("import peak memory against sqlite3 restore: ratio %.2f (goal <= 2.00)\n",
              Median(mib["import"]) / Median(mib["sqlite3 restore"]));
  std::printf("export time against sqlite3 .dump: ratio %.2f; import time against sqlite3 restore: ratio %.2f\n",
              Median(ms["export"]) / Median(ms["sqlite3 .dump"]), Median(ms["import"]) / Median(ms["sqlite3 restore"]));
}

void PrintLoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  std::printf("load average: %s %s %s\n", one.c_str(), five.c_str(), fifteen.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> arguments = bench::ArgumentsWithDefaults(argc, argv, 9);
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;

  BenchFolder() = fs::temp_directory_path() / ("motmot-history-bench-" + std::to_string(getpid()));
  fs::create_directories(BenchFolder());
  for (int answers : {kSmallHistory, kLargeHistory, kRoundTripHistory}) MakeStore(answers);
  PrintLoadAverage();
  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatios(reporter);
  RoundTrip();
  PrintLoadAverage();
  benchmark::Shutdown();
  fs::remove_all(BenchFolder());
  return 0;
}
