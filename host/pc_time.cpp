// PC time kept to the host's clock or left to run.
#include "host/pc_time.h"

#include <chrono>
#include <thread>

#include "pc/machine.h"

namespace host {

// When paced, PC time follows the host's clock through one shared Pacer mapping; otherwise only
// the PC clock itself moves.
void sleep_ms(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void PcTime::pace() {
  if (paced_) pacer_.pace(pc::machine().clock.now_ns());
}

void PcTime::let_pass(uint64_t ns, const std::function<void(int ms)>& pass_time) {
  if (ns == 0) return;
  if (!paced_) {
    pc::machine().clock.advance_ns(ns);
    return;
  }
  // Rounds up, so 1 ns waits 1 ms and 1000001 ns waits 2.
  pass_time(static_cast<int>((ns + 999999) / 1000000));
  catch_up();
}

void PcTime::catch_up() {
  if (!paced_) return;
  pc::Clock& clock = pc::machine().clock;
  const uint64_t now = clock.now_ns();
  // caught_up never returns less than `now`, so the unsigned difference cannot wrap.
  clock.advance_ns(pacer_.caught_up(now) - now);
}

uint64_t PcTime::host_pc_us() {
  const uint64_t now = pc::machine().clock.now_ns();
  return (paced_ ? pacer_.host_pc_ns(now) : now) / 1000;
}

}  // namespace host
