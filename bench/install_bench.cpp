// The installer from end to end as a user runs it, headless: a complete
// installation from both distribution disks (make dist) into a fresh
// drive C, beside cp -r of the same disks' files into a fresh directory,
// each a process of its own, by turns in the same run. The figure is the
// ratio of the medians of wall time; the processor time of each is shown
// beside it, and so is what starting each program alone costs (its
// --version), which for the installer is mostly loading its shared
// libraries.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/child_process.h"
#include "bench/side_by_side.h"

namespace {

const std::string build_dir = BUILD_DIR;

void BM_InstallBothDisks(benchmark::State& state) {
  const std::string disk1 = build_dir + "/dist/DISK1", disk2 = build_dir + "/dist/DISK2";
  struct stat st;
  if (stat(disk1.c_str(), &st) != 0 || stat(disk2.c_str(), &st) != 0) {
    state.SkipWithError("no distribution disks: make dist");
    return;
  }
  char pattern[] = "/tmp/installbench-XXXXXX";
  const std::string scratch = mkdtemp(pattern);
  {
    FILE* keys = std::fopen((scratch + "/keys.txt").c_str(), "w");
    std::fputs("1<Enter><Enter><Enter>yx<disk A>xx", keys);
    std::fclose(keys);
  }
  const std::string target = scratch + "/C", copy = scratch + "/copy";
  auto fresh = [&](const std::string& dir) {
    bench::run_to_end({"/bin/rm", "-rf", dir}, scratch);
    mkdir(dir.c_str(), 0755);
  };
  std::vector<double> install_wall, install_cpu, copy_wall, copy_cpu, install_start, copy_start;
  bool failed = false;
  for (auto _ : state) {
    state.PauseTiming();
    fresh(target);
    fresh(copy);
    state.ResumeTiming();
    const bench::Finished install =
        bench::run_to_end({build_dir + "/reelsmith-install", "--headless", "--keys", "keys.txt",
                           "--drive=A=" + disk1 + "," + disk2, "--drive=C=C"},
                          scratch);
    const bench::Finished cp =
        bench::run_to_end({"/bin/cp", "-r", disk1 + "/.", disk2 + "/.", copy}, scratch);
    failed |= install.status != 0 || cp.status != 0;
    install_wall.push_back(install.wall_s);
    install_cpu.push_back(install.cpu_s);
    copy_wall.push_back(cp.wall_s);
    copy_cpu.push_back(cp.cpu_s);
    install_start.push_back(
        bench::run_to_end({build_dir + "/reelsmith-install", "--version"}, scratch).wall_s);
    copy_start.push_back(bench::run_to_end({"/bin/cp", "--version"}, scratch).wall_s);
  }
  bench::run_to_end({"/bin/rm", "-rf", scratch}, "/");
  if (failed) {
    state.SkipWithError("the installer or cp failed");
    return;
  }
  const double iw = bench::median(install_wall), cw = bench::median(copy_wall);
  const double ic = bench::median(install_cpu), cc = bench::median(copy_cpu);
  state.counters["install_ms"] = iw * 1e3;
  state.counters["cp_ms"] = cw * 1e3;
  state.counters["ratio"] = cw > 0 ? iw / cw : 0;
  state.counters["install_cpu_ms"] = ic * 1e3;
  state.counters["cp_cpu_ms"] = cc * 1e3;
  state.counters["cpu_ratio"] = cc > 0 ? ic / cc : 0;
  state.counters["install_start_ms"] = bench::median(install_start) * 1e3;
  state.counters["cp_start_ms"] = bench::median(copy_start) * 1e3;
}
BENCHMARK(BM_InstallBothDisks)->Unit(benchmark::kMillisecond)->Iterations(15)->UseRealTime();

}  // namespace
