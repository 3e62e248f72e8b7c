// Pacing PC time to the host's clock, for the window, the terminal and
// headless runs in real time. PC time is mapped onto the host's steady
// clock from a starting point. A processor that ran ahead by more than
// max_lead waits until it leads by min_lead: running a little ahead, it
// reports the speaker's edges before the live sound needs them, even when
// the host wakes it late. One that fell behind (the host was busy) runs on
// without waiting until it has caught up, so that a tone still lasts its
// length. A lag longer than max_lag (the process was stopped, say) is let
// go: the mapping moves to the present.
#pragma once
#include <chrono>
#include <cstdint>

namespace host {

// The host's clock as the pacer sees it; tests give it one of their own.
class HostTime {
 public:
  using time_point = std::chrono::steady_clock::time_point;
  virtual ~HostTime() = default;
  virtual time_point now() const = 0;
  virtual void sleep_until(time_point t) = 0;
};

// The steady clock and a real sleep.
HostTime& steady_host_time();

class Pacer {
 public:
  using time_point = HostTime::time_point;
  static constexpr std::chrono::milliseconds max_lead{8};
  static constexpr std::chrono::milliseconds min_lead{4};
  static constexpr std::chrono::milliseconds max_lag{200};

  explicit Pacer(HostTime& time = steady_host_time()) : time_(time) {}

  // Maps PC time `pc_ns` to the host's clock now.
  void start(uint64_t pc_ns);
  bool started() const { return started_; }

  // When the host's clock reaches PC time `pc_ns` (starting the mapping
  // there if it has not started).
  time_point due(uint64_t pc_ns);
  // The PC time that the host's clock stands for now (starting the mapping
  // at `pc_ns` if it has not started).
  uint64_t host_pc_ns(uint64_t pc_ns);

  // The processor has run to PC time `pc_ns`: sleeps when that leads the
  // host's clock by more than max_lead; returns at once when it is behind.
  void pace(uint64_t pc_ns);
  // A wait on the host's clock has ended: the PC time to move on to, where
  // the host's clock stands, and never earlier than `pc_ns`.
  uint64_t caught_up(uint64_t pc_ns);

  // How often a lag was let go.
  uint64_t lags_let_go() const { return lags_let_go_; }

 private:
  HostTime& time_;
  bool started_ = false;
  uint64_t start_pc_ns_ = 0;
  time_point start_host_{};
  uint64_t lags_let_go_ = 0;
};

}  // namespace host
