// Channel 2 of the programmable interval timer and the speaker gate;
// channel 0's count can be latched and read. The speaker sounds while the
// gate and data bits of the speaker port are both set, at the timer's input
// clock / divisor; every such stretch is reported to the observers, and the
// latest ones are kept for tests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>

#include "pc/observer.h"
#include "pc/timer_ports.h"

namespace pc {

class Clock;

struct SpeakerStretch {
  uint16_t divisor = 0;
  uint64_t open_us = 0, close_us = 0;
  double pitch_hz() const { return double{timer::input_hz} / (divisor ? divisor : timer::full_count); }
};

class PitSpeaker {
 public:
  void reset(const Clock* clock, Observers* observers);

  uint8_t port_in(uint16_t port);
  void port_out(uint16_t port, uint8_t value);

  uint16_t divisor() const { return divisor_; }
  bool sounding() const { return sounding_; }
  uint8_t port61() const { return port61_; }
  void set_port61_for_test(uint8_t v) { port61_ = v; }
  // The most recent stretches, oldest first: at most max_kept_stretches, so
  // a program that beeps for hours does not grow without bound.
  static constexpr size_t max_kept_stretches = 4096;
  const std::deque<SpeakerStretch>& stretches() const { return stretches_; }

 private:
  void update_gate();
  void open_stretch();
  void close_stretch();

  const Clock* clock_ = nullptr;
  Observers* observers_ = nullptr;
  uint8_t control_ = 0;
  uint16_t divisor_ = 0;
  bool expect_high_byte_ = false;
  uint8_t port61_ = 0x30;
  bool sounding_ = false;
  uint16_t open_divisor_ = 0;
  uint64_t open_us_ = 0;
  std::deque<SpeakerStretch> stretches_;
  // Channel 0: a latched count read low byte, then high byte.
  bool channel0_latched_ = false;
  uint16_t channel0_latch_ = 0;
  bool channel0_high_next_ = false;
};

}  // namespace pc
