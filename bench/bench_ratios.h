#pragma once
// Runs the registered benchmarks, remembers each one's real time per
// iteration, and prints ratios of two of them beside their goals. With
// --benchmark_repetitions the fastest repetition counts: on a shared machine
// it is the one least disturbed by other work.
//
// Every result line also goes to the file that the environment variable
// QM_BENCH_TABLE names, when it is set: `make bench` sets it for all programs
// and prints the file at the end, one table of the whole run. A missed goal is
// a measurement, not a failure; a program fails only when a benchmark reports
// an error or a result it should compare did not run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace Bench {

class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (run.run_type == Run::RT_Aggregate) continue;
      if (run.error_occurred) errors.push_back(run.benchmark_name() + ": " + run.error_message);
      // Under its full name ("Name/64/real_time") and its function's ("Name").
      const double t = run.GetAdjustedRealTime();
      for (const std::string& name : {run.run_name.str(), run.run_name.function_name}) {
        auto it = times.find(name);
        if (it == times.end() || t < it->second) times[name] = t;
        // Counters keep their smallest repetition too: a cost of every call shows
        // in each, while a one-time growth of a heap (the Lua stack's, say) falls
        // into whichever repetition happens to run first.
        for (const auto& [key, counter] : run.counters) {
          auto c = counters.find(name + "|" + key);
          if (c == counters.end() || counter.value < c->second) counters[name + "|" + key] = counter.value;
        }
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
  std::map<std::string, double> counters;  // "benchmark|counter"
  std::vector<std::string> errors;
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

// A counter of one benchmark that must stay at or below a ceiling (allocations a call, say).
struct Ceiling {
  const char* what;
  const char* benchmark;
  const char* counter;
  double goal;  // at most
};

// The program's name in the table; RunAndCompare sets it from argv[0].
inline std::string& ProgramName() {
  static std::string name = "bench";
  return name;
}

// Prints one result beside its goal, and appends it to the run's table.
inline void Report(const std::string& what, const std::string& measured, const std::string& goal, bool met) {
  char line[256];
  std::snprintf(line, sizeof line, "%-18s %-38s %12s   %-16s %s\n", ProgramName().c_str(), what.c_str(),
                measured.c_str(), goal.c_str(), met ? "met" : "MISSED");
  std::fputs(line, stdout);
  std::fflush(stdout);
  if (const char* table = std::getenv("QM_BENCH_TABLE"); table && *table) {
    if (std::FILE* f = std::fopen(table, "a")) {
      std::fputs(line, f);
      std::fclose(f);
    }
  }
}

inline std::string Format(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// Returns 0 when every benchmark ran and every compared result was measured,
// whether or not it met its goal; else 1.
inline int RunAndCompare(int argc, char** argv, const std::vector<Ratio>& ratios,
                         const std::vector<Ceiling>& ceilings = {}) {
  if (argc > 0) {
    const std::string path = argv[0];
    ProgramName() = path.substr(path.find_last_of('/') + 1);
  }
  benchmark::Initialize(&argc, argv);
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  int status = 0;
  for (const std::string& e : reporter.errors) {
    std::printf("error in %s\n", e.c_str());
    status = 1;
  }
  for (const auto& r : ratios) {
    auto a = reporter.times.find(r.measured);
    auto b = reporter.times.find(r.reference);
    if (a == reporter.times.end() || b == reporter.times.end() || b->second <= 0) {
      std::printf("ratio %s not measured (%s or %s did not run)\n", r.what, r.measured, r.reference);
      status = 1;
      continue;
    }
    const double ratio = (a->second / r.measuredItems) / (b->second / r.referenceItems);
    Report(r.what, Format("%.3f", ratio), Format("<= %.2f", r.goal), ratio <= r.goal);
  }
  for (const auto& c : ceilings) {
    auto it = reporter.counters.find(std::string(c.benchmark) + "|" + c.counter);
    if (it == reporter.counters.end()) {
      std::printf("%s not measured (%s did not report %s)\n", c.what, c.benchmark, c.counter);
      status = 1;
      continue;
    }
    Report(c.what, Format("%.3f", it->second), c.goal == 0 ? "0" : Format("<= %g", c.goal), it->second <= c.goal);
  }
  benchmark::Shutdown();
  return status;
}

}  // namespace Bench
