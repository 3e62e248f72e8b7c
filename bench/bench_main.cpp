// The benchmark program: every benchmark of bench/, then the table of
// targets, each a figure measured against a baseline in this same run,
// with whether it holds.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/bare_sdl_window.h"

namespace {

// One row of the table: the benchmarks whose names begin with `benchmark`
// report `counter`; the worst of them is the row's figure, which holds
// when it is at most `limit`.
struct Target {
  const char* measure;
  const char* baseline;
  const char* benchmark;
  const char* counter;
  double limit;
  const char* unit;  // "x" for a ratio
};

const Target targets[] = {
    {"full-frame decode (sample frame 0, code 32)", "memcpy of 153,600 bytes", "BM_FullFrameDecode/replace",
     "ratio", 10, "x"},
    {"delta-frame decode (sample frame 1)", "the same memcpy", "BM_DeltaFrameDecode", "ratio", 5, "x"},
    {"a delta frame that changes every byte", "the same memcpy", "BM_DeltaFrameChangingEveryByte", "ratio",
     10, "x"},
    {"640x480 fill through the VGA (gr_rectangle, replace)", "memset of the 153,600 bytes written",
     "BM_FullScreenFill", "ratio", 2, "x"},
    {"planes to RGB picture (renderer)", "memcpy of the 1,228,800 output bytes", "BM_RenderPlanesToRgb",
     "ratio", 3, "x"},
    {"idle CPU, window waiting for a key (Xvfb)", "a bare SDL2 program in SDL_WaitEvent",
     "BM_WindowIdleWaitingForAKey", "cpu_percent", 0.1, "% of a core"},
    {"installer, both disks, headless (wall)", "cp -r of the same files", "BM_InstallBothDisks", "ratio", 3,
     "x"},
    {"palette library load, 1 byte to 64 KiB", "fgetc + sscanf of the same file", "BM_LibraryLoad", "ratio",
     2, "x"},
    {"replace-record save", "write + fsync + rename of the same bytes", "BM_ReplaceRecordSave", "ratio", 1.5,
     "x"},
    {"resident memory, TINTA in a window (Xvfb)", "a DOS emulator waiting for a key, same display",
     "BM_WindowResidentMemory", "ratio", 1, "x"},
};

struct Figure {
  double value = 0;
  std::string run;  // the benchmark that gave it
  int runs = 0;     // how many benchmarks fed the row
};

// The console report as usual; besides, the target counters of each run
// (the median of repetitions where there are any).
class TargetReporter : public benchmark::ConsoleReporter {
 public:
  TargetReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      if (run.run_type == Run::RT_Iteration && run.repetitions > 1) continue;
      const std::string name = run.run_name.str();
      for (const Target& t : targets) {
        if (name.rfind(t.benchmark, 0) != 0) continue;
        auto counter = run.counters.find(t.counter);
        if (counter == run.counters.end()) continue;
        Figure& f = figures_[t.benchmark];
        if (f.run.empty() || counter->second.value > f.value) {
          f.value = counter->second.value;
          f.run = name;
        }
        ++f.runs;
      }
    }
  }

  void print_targets() const {
    std::printf("\nTargets: each figure against its baseline, measured in this run (medians)\n");
    std::printf("%-52s %-40s %12s %12s  %s\n", "measure", "baseline", "figure", "target", "holds");
    for (const Target& t : targets) {
      char figure[32] = "not run", limit[32];
      const char* holds = "-";
      auto found = figures_.find(t.benchmark);
      const bool ratio = std::string(t.unit) == "x";
      if (found != figures_.end()) {
        std::snprintf(figure, sizeof figure, ratio ? "%.2fx" : "%.3f %s", found->second.value,
                      ratio ? "" : "%");
        holds = found->second.value <= t.limit ? "yes" : "NO";
      }
      std::snprintf(limit, sizeof limit, ratio ? "<= %gx" : "<= %g %%", t.limit);
      std::printf("%-52s %-40s %12s %12s  %s", t.measure, t.baseline, figure, limit, holds);
      if (found != figures_.end() && found->second.runs > 1)
        std::printf("  (worst: %s)", found->second.run.c_str());
      std::printf("\n");
    }
  }

 private:
  std::map<std::string, Figure> figures_;
};

}  // namespace

int main(int argc, char** argv) {
  // The window benchmarks' baseline program is this one.
  if (argc > 1 && std::string(argv[1]) == bench::bare_sdl_window_option) return bench::run_bare_sdl_window();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TargetReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_targets();
  benchmark::Shutdown();
  return 0;
}
