#pragma once
// Runs the registered benchmarks, remembers each one's real time per
// iteration, and prints ratios of two of them beside their goals. With
// --benchmark_repetitions the fastest repetition counts: on a shared machine
// it is the one least disturbed by other work.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace Bench {

class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (run.run_type == Run::RT_Aggregate) continue;
      // Under its full name ("Name/64/real_time") and its function's ("Name").
      const double t = run.GetAdjustedRealTime();
      for (const std::string& name : {run.run_name.str(), run.run_name.function_name}) {
        auto it = times.find(name);
        if (it == times.end() || t < it->second) times[name] = t;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

struct Ratio {
  const char* what;
  const char* measured;
  const char* reference;
  double goal;  // at most
  // Work items in one iteration of each, for ratios of the cost per item.
  double measuredItems = 1;
  double referenceItems = 1;
};

// Returns 0 when every ratio meets its goal, else 1.
inline int RunAndCompare(int argc, char** argv, const std::vector<Ratio>& ratios) {
  benchmark::Initialize(&argc, argv);
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  int status = 0;
  for (const auto& r : ratios) {
    auto a = reporter.times.find(r.measured);
    auto b = reporter.times.find(r.reference);
    if (a == reporter.times.end() || b == reporter.times.end() || b->second <= 0) {
      std::printf("ratio %-28s not measured (%s or %s did not run)\n", r.what, r.measured, r.reference);
      status = 1;
      continue;
    }
    const double ratio = (a->second / r.measuredItems) / (b->second / r.referenceItems);
    const bool met = ratio <= r.goal;
    if (!met) status = 1;
    std::printf("ratio %-28s %.3f   goal <= %.2f   %s\n", r.what, ratio, r.goal, met ? "met" : "MISSED");
  }
  benchmark::Shutdown();
  return status;
}

}  // namespace Bench
