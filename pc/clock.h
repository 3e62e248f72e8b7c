// The PC's clocks: a fine clock in microseconds since the machine was reset,
// and the DOS time of day, which follows the host's local time (or a start
// time set by an option) and advances in timer ticks of 18.2 Hz.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>

#include "pc/timer_ports.h"
namespace pc {

struct TimeOfDay {
  uint8_t hours = 0, minutes = 0, seconds = 0, hundredths = 0;
};

// Timer ticks in one day as the BIOS counts them.
using timer::ticks_per_day;

class Clock {
 public:
  // `start_ms_of_day`: the time of day at reset, in milliseconds since
  // midnight; none means the host's local time. The clock runs in real time.
  void reset(std::optional<uint32_t> start_ms_of_day = std::nullopt);

  uint64_t now_us() const;
  // DOS function 2Ch: whole ticks since midnight turned into h:m:s.hh, so
  // the hundredths move in steps of 5 or 6 and wrap at midnight.
  TimeOfDay time_of_day() const;

  // Timer ticks since midnight, 0 to ticks_per_day - 1.
  uint32_t ticks_since_midnight() const;
  // BIOS function 1Ah/00h: true once after each midnight passed since the
  // previous call.
  bool take_midnight_flag();
  // Timer channel 0's count: from 65535 down to 0 once per tick, so that
  // ticks * 65536 + (65535 - count) grows with the fine clock.
  uint16_t channel0_count() const;

  // A manual clock for tests: while manual, time stands still (at the value
  // it had when frozen) and moves only by advance_us. Every derived clock
  // (ticks, time of day, retrace, timer counts, speaker times) follows it.
  void set_manual(bool manual);
  bool manual() const { return manual_; }
  // Moves the clock forward by `us` (in either mode).
  void advance_us(uint64_t us);

 private:
  uint64_t real_us() const;
  // Timer input clocks since midnight of the reset day.
  uint64_t input_clocks() const;

  std::chrono::steady_clock::time_point start_{};
  uint64_t start_us_of_day_ = 0;
  uint64_t start_clocks_ = 0;
  bool manual_ = false;
  uint64_t manual_us_ = 0;
  int64_t offset_us_ = 0;
  uint64_t last_day_read_ = 0;
};

}  // namespace pc
