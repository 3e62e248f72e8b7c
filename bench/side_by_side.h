// A subject and its baseline timed by turns inside one benchmark, so that
// both meet the same load on a shared machine: each turn times the subject,
// then the baseline, and the figures are the medians over all turns.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace bench {

inline double median(std::vector<double> values) {
  if (values.empty()) return 0;
  const size_t middle = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle), values.end());
  double m = values[middle];
  if (values.size() % 2 == 0) m = (m + *std::max_element(values.begin(), values.begin() + middle)) / 2;
  return m;
}

// Nothing to do before a call of the subject.
struct NoPreparation {
  void operator()() const {}
};

// Seconds one call of `f` takes, over `calls` calls, each after an untimed
// `prepare` (when there is one, every call is timed on its own).
template <typename Prepare, typename F>
double seconds_per_call(Prepare& prepare, F& f, int calls) {
  using clock = std::chrono::steady_clock;
  if constexpr (std::is_same_v<Prepare, NoPreparation>) {
    const auto start = clock::now();
    for (int i = 0; i < calls; ++i) f();
    return std::chrono::duration<double>(clock::now() - start).count() / calls;
  } else {
    double total = 0;
    for (int i = 0; i < calls; ++i) {
      prepare();
      const auto start = clock::now();
      f();
      total += std::chrono::duration<double>(clock::now() - start).count();
    }
    return total / calls;
  }
}

// How many calls make one timed stretch of at least `stretch_s` seconds.
template <typename Prepare, typename F>
int calls_per_stretch(Prepare& prepare, F& f, double stretch_s) {
  const double once = std::max(seconds_per_call(prepare, f, 1), 1e-9);
  return static_cast<int>(std::clamp(stretch_s / once, 1.0, 100000.0));
}

// One subject and one baseline per benchmark iteration (a turn), and the
// counters: subject_us and baseline_us, the median time of one call of
// each, and ratio, subject over baseline. `prepare` runs before every
// call of the subject, untimed.
template <typename Prepare, typename Subject, typename Baseline>
void side_by_side(benchmark::State& state, Prepare prepare, Subject subject, Baseline baseline,
                  double stretch_s = 50e-6) {
  NoPreparation none;
  const int subject_calls = calls_per_stretch(prepare, subject, stretch_s);
  const int baseline_calls = calls_per_stretch(none, baseline, stretch_s);
  std::vector<double> subject_s, baseline_s;
  for (auto _ : state) {
    subject_s.push_back(seconds_per_call(prepare, subject, subject_calls));
    baseline_s.push_back(seconds_per_call(none, baseline, baseline_calls));
  }
  const double s = median(subject_s), b = median(baseline_s);
  state.counters["subject_us"] = s * 1e6;
  state.counters["baseline_us"] = b * 1e6;
  state.counters["ratio"] = b > 0 ? s / b : 0;
}

template <typename Subject, typename Baseline>
void side_by_side(benchmark::State& state, Subject subject, Baseline baseline) {
  side_by_side(state, NoPreparation{}, subject, baseline);
}

}  // namespace bench
