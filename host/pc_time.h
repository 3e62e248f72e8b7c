// PC time on a front end: paced to the host's clock (the window, the
// terminal, a headless run with --real-time), or free-running (a headless
// run), where a wait only moves PC time on.
#pragma once
#include <cstdint>
#include <functional>

#include "host/pacing.h"

namespace host {

// Sleeps `ms` of the host's time (nothing for 0 or less).
void sleep_ms(int ms);

class PcTime {
 public:
  explicit PcTime(bool paced) : paced_(paced) {}
  bool paced() const { return paced_; }

  // The processor ran a slice: a paced front end waits here until the
  // host's clock has caught up with PC time.
  void pace();
  // Lets `ns` of PC time pass: on a paced front end by `pass_time` (given
  // whole ms of the host's time, in which it must deliver no keys) and
  // then catch_up; otherwise at once.
  void let_pass(uint64_t ns, const std::function<void(int ms)>& pass_time);
  // After a wait on the host's clock, PC time moves on to where that clock
  // stands (nothing on a front end that is not paced).
  void catch_up();
  // The PC time, in microseconds, that the host's clock stands for now
  // (what live sound follows); PC time itself when not paced.
  uint64_t host_pc_us();

 private:
  bool paced_;
  Pacer pacer_;
};

}  // namespace host
