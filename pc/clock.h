// PC time and the clocks that read it: PC time counts nanoseconds since the
// machine was reset and moves only when the processor runs (pc/cpu.h) or a
// wait passes; the BIOS tick count, timer channel 0, the DOS time of day,
// the speaker's edges and the retrace all follow it. The DOS time of day
// starts from the host's local time (or a start time set by an option) and
// advances in timer ticks of 18.2 Hz.
#pragma once
#include <cstdint>
#include <optional>

namespace pc {

struct TimeOfDay {
  uint8_t hours = 0, minutes = 0, seconds = 0, hundredths = 0;
};

class Clock {
 public:
  // `start_ms_of_day`: the time of day at reset, in milliseconds since
  // midnight; none means the host's local time. PC time starts at 0.
  void reset(std::optional<uint32_t> start_ms_of_day = std::nullopt);

  uint64_t now_ns() const { return now_ns_; }
  uint64_t now_us() const { return now_ns_ / 1000; }
  // Moves PC time forward.
  void advance_ns(uint64_t ns) { now_ns_ += ns; }
  void advance_us(uint64_t us) { now_ns_ += us * 1000; }

  // DOS function 2Ch: whole ticks since midnight turned into h:m:s.hh, so
  // the hundredths move in steps of 5 or 6 and wrap at midnight.
  TimeOfDay time_of_day() const;

  // Timer ticks since midnight, 0 to timer::ticks_per_day - 1.
  uint32_t ticks_since_midnight() const;
  // The PC time at which the next tick begins: when the time of day and
  // the tick count next change.
  uint64_t next_tick_ns() const;
  // BIOS function 1Ah/00h: true once after each midnight passed since the
  // previous call.
  bool take_midnight_flag();
  // Timer channel 0's count: from 65535 down to 0 once per tick, so that
  // ticks * 65536 + (65535 - count) grows with PC time.
  uint16_t channel0_count() const;

 private:
  // Timer input clocks since midnight of the reset day.
  uint64_t input_clocks() const;

  uint64_t start_clocks_ = 0;
  uint64_t now_ns_ = 0;
  uint64_t last_day_read_ = 0;
};

}  // namespace pc
