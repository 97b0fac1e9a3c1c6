// Cost of saving progress: one end-of-frame commit of a 40 KB string to the
// preference store, against one atomic replace of a plain file with the same bytes
// (write a temporary file, fsync, rename). The two are measured alternately in one
// run; the medians and their ratio are printed at the end.
//
// Files go to a fresh folder under the system temporary folder (TMPDIR), which
// should sit on the disk the game writes to.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include "bench/MedianReporter.h"
#include "AtomicReplace.h"

#include "engine/PrefStore.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kRecordBytes = 40 * 1024;
constexpr const char* kCommitName = "BM_CommitRecord";
constexpr const char* kReplaceName = "BM_ReplaceFile";

fs::path& BenchFolder() {
  static fs::path folder;
  return folder;
}

// A record that differs from the previous one, so that every save really writes.
std::string& NextRecord() {
  static std::string record(kRecordBytes, 'a');
  static size_t counter = 0;
  const std::string stamp = std::to_string(++counter);
  record.replace(0, stamp.size(), stamp);
  record[kRecordBytes / 2 + counter % 1000] ^= 1;
  return record;
}


void BM_CommitRecord(benchmark::State& state) {
  engine::PrefStore store((BenchFolder() / "prefs.sqlite").string());
  if (!store.IsPersistent()) {
    state.SkipWithError("the preference store did not open");
    return;
  }
  for (auto _ : state) {
    store.SetString("words", NextRecord());
    if (!store.Commit()) {
      state.SkipWithError("commit failed");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * kRecordBytes);
}

void BM_ReplaceFile(benchmark::State& state) {
  const fs::path target = BenchFolder() / "words.json";
  for (auto _ : state) {
    if (!ReplaceFileAtomically(target, NextRecord())) {
      state.SkipWithError("the file replace failed");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * kRecordBytes);
}

BENCHMARK(BM_CommitRecord)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(0.2);
BENCHMARK(BM_ReplaceFile)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(0.2);

void PrintRatio(const bench::MedianReporter& reporter) {
  const auto commit = reporter.Median(kCommitName);
  const auto replace = reporter.Median(kReplaceName);
  if (!commit || !replace) return;
  std::printf("median commit %.1f us, median file replace %.1f us, ratio %.2f (goal <= 2)\n", *commit, *replace,
              *commit / *replace);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> arguments = bench::ArgumentsWithDefaults(argc, argv, 15);
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;

  BenchFolder() = fs::temp_directory_path() / ("motmot-prefs-bench-" + std::to_string(getpid()));
  fs::create_directories(BenchFolder());
  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatio(reporter);
  benchmark::Shutdown();
  fs::remove_all(BenchFolder());
  return 0;
}
