// What quitting waits for when the push inbox's watch goes: the watch made and
// dropped as a quitting game drops it, against an inotify descriptor with one
// watch closed in place (what the kernel makes a close wait for, often over
// 10 ms). Goal: dropping the watch costs a small fraction of that close.
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include "bench/MedianReporter.h"
#include "platform/desktop/PushInbox.h"

namespace {

namespace fs = std::filesystem;

fs::path Folder() {
  static const fs::path folder = [] {
    fs::path made = fs::temp_directory_path() / ("motmot-inbox-bench-" + std::to_string(getpid()));
    fs::create_directories(made);
    return made;
  }();
  return folder;
}

void BM_DropInboxWatch(benchmark::State& state) {
  for (auto _ : state) {
    auto watch = std::make_unique<desktop::InboxWatch>(Folder(), std::chrono::milliseconds(500));
    const auto start = bench::Clock::now();
    watch.reset();
    state.SetIterationTime(bench::MillisecondsSince(start) / 1000);
  }
}

void BM_CloseWatchedInotify(benchmark::State& state) {
  for (auto _ : state) {
    const int fd = inotify_init1(IN_CLOEXEC);
    inotify_add_watch(fd, Folder().c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
    const auto start = bench::Clock::now();
    close(fd);
    state.SetIterationTime(bench::MillisecondsSince(start) / 1000);
  }
}

BENCHMARK(BM_DropInboxWatch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_CloseWatchedInotify)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void PrintRatio(const bench::MedianReporter& reporter) {
  const auto drop = reporter.Median("BM_DropInboxWatch");
  const auto close = reporter.Median("BM_CloseWatchedInotify");
  if (!drop || !close) return;
  std::printf("dropping the inbox watch: median %.3f ms against %.3f ms for a watched inotify close, ratio %.2f "
              "(goal <= 0.10)\n",
              *drop, *close, *drop / *close);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> arguments = bench::ArgumentsWithDefaults(argc, argv, 5);
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatio(reporter);
  benchmark::Shutdown();
  fs::remove_all(Folder());
  return 0;
}
