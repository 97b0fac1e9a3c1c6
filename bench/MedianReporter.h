// A console reporter that also keeps each benchmark's median real time, so a
// program can print its goal as the ratio of two medians measured in the same run.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench {

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }

  // The median real time of the benchmark `name`, when it ran with repetitions.
  std::optional<double> Median(const std::string& name) const {
    const auto found = medians_.find(name);
    if (found == medians_.end()) return std::nullopt;
    return found->second;
  }

  // "what: median M against F (floor), ratio R (goal <= G)", when both ran.
  void PrintRatio(const char* measured, const char* floor, const char* what, double goal) const {
    const auto m = Median(measured);
    const auto f = Median(floor);
    if (!m || !f) return;
    std::printf("%s: median %.3g against %.3g (%s), ratio %.2f (goal <= %.2f)\n", what, *m, *f, floor, *m / *f, goal);
  }

 private:
  std::map<std::string, double> medians_;
};

}  // namespace bench
