// Pacing PC time to the host's steady clock: waiting when far ahead,
// catching up when behind, letting a long stall go.
#include "host/pacing.h"

#include <thread>

namespace host {
namespace {

class SteadyHostTime : public HostTime {
 public:
  time_point now() const override { return std::chrono::steady_clock::now(); }
  void sleep_until(time_point t) override { std::this_thread::sleep_until(t); }
};

}  // namespace

HostTime& steady_host_time() {
  static SteadyHostTime time;
  return time;
}

void Pacer::start(uint64_t pc_ns) {
  started_ = true;
  start_pc_ns_ = pc_ns;
  start_host_ = time_.now();
}

Pacer::time_point Pacer::due(uint64_t pc_ns) {
  if (!started_) start(pc_ns);
  const auto since = static_cast<int64_t>(pc_ns) - static_cast<int64_t>(start_pc_ns_);
  return start_host_ + std::chrono::nanoseconds(since);
}

uint64_t Pacer::host_pc_ns(uint64_t pc_ns) {
  if (!started_) start(pc_ns);
  const int64_t since =
      std::chrono::duration_cast<std::chrono::nanoseconds>(time_.now() - start_host_).count();
  const int64_t pc = static_cast<int64_t>(start_pc_ns_) + since;
  return pc < 0 ? 0 : static_cast<uint64_t>(pc);
}

void Pacer::pace(uint64_t pc_ns) {
  if (!started_) {
    start(pc_ns);
    return;
  }
  const time_point target = due(pc_ns);
  const time_point now = time_.now();
  if (target - now > max_lead) {
    time_.sleep_until(target - min_lead);
  } else if (now - target > max_lag) {
    // Too far behind to catch up without the user noticing: carry on from
    // here.
    start(pc_ns);
    ++lags_let_go_;
  }
}

uint64_t Pacer::caught_up(uint64_t pc_ns) {
  const uint64_t host = host_pc_ns(pc_ns);
  return host > pc_ns ? host : pc_ns;
}

}  // namespace host
