// The timer's channel 2 and the speaker gate: stretches of sound recorded in
// PC time and reported to the observers; channel 0 read as a count.
#include "pc/pit_speaker.h"

#include "pc/clock.h"

namespace pc {

// Port writes build up a divisor and a gate state, and a stretch of sound runs for as long as both
// gate bits are set and the divisor stays the same. The stretch in progress lives in sounding_,
// open_divisor_ and open_us_; closing it turns these into a kept record and a report. Channel 0
// goes its own way: its reads take the clock's count and share only the latch fields with the
// control port. A reset drops a stretch in progress without reporting its end.
void PitSpeaker::reset(const Clock* clock, Observers* observers) {
  clock_ = clock;
  observers_ = observers;
  control_ = 0;
  divisor_ = 0;
  expect_high_byte_ = false;
  port61_ = 0x30;
  sounding_ = false;
  open_divisor_ = 0;
  open_us_ = 0;
  stretches_.clear();
  channel0_latched_ = false;
  channel0_latch_ = 0;
  channel0_high_next_ = false;
}

uint8_t PitSpeaker::port_in(uint16_t port) {
  switch (port) {
    case timer::channel0_port: {
      // A held latch wins over the running clock, so both halves come from one count: 0x1234 reads
      // as 0x34, then 0x12.
      uint16_t count = channel0_latched_ ? channel0_latch_ : (clock_ ? clock_->channel0_count() : 0);
      if (!channel0_high_next_) {
        if (!channel0_latched_) channel0_latch_ = count;  // the high byte goes with this low byte
        channel0_latched_ = true;
        channel0_high_next_ = true;
        return static_cast<uint8_t>(count & 0xFF);
      }
      channel0_high_next_ = false;
      channel0_latched_ = false;
      return static_cast<uint8_t>(count >> 8);
    }
    case timer::channel2_port:
      return static_cast<uint8_t>(divisor_ & 0xFF);
    case timer::speaker_port:
      return port61_;
    default:
      return 0xFF;
  }
}

void PitSpeaker::port_out(uint16_t port, uint8_t value) {
  switch (port) {
    case timer::control_port: {
      int channel = value >> 6, access = (value >> 4) & 3;
      // A second latch command before the count has been read keeps the older count.
      if (channel == 0 && access == 0) {
        // Counter latch command for channel 0.
        if (!channel0_latched_ && clock_) channel0_latch_ = clock_->channel0_count();
        channel0_latched_ = true;
        channel0_high_next_ = false;
      } else if (channel == 2 && access != 0) {
        control_ = value;
        expect_high_byte_ = access == 2;
      }
      break;
    }
    case timer::channel2_port: {
      int access = (control_ >> 4) & 3;
      uint16_t next = divisor_;
      bool complete = true;
      if (access == 1) {
        next = value;
      } else if (access == 2) {
        next = static_cast<uint16_t>(value << 8);
      } else if (!expect_high_byte_) {
        // Half a divisor must not split the tone: going from 0x1234 to 0x04A9 passes through
        // 0x12A9, which complete = false keeps from the observers.
        next = static_cast<uint16_t>((divisor_ & 0xFF00) | value);
        expect_high_byte_ = true;
        complete = false;
      } else {
        next = static_cast<uint16_t>((divisor_ & 0x00FF) | (value << 8));
        expect_high_byte_ = false;
      }
      divisor_ = next;
      // A new divisor while sounding ends one tone and starts another.
      if (complete && sounding_ && divisor_ != open_divisor_) {
        // Close first: open_stretch overwrites the divisor and start time that the ending stretch
        // is recorded with.
        close_stretch();
        open_stretch();
      }
      break;
    }
    case timer::speaker_port:
      port61_ = value;
      update_gate();
      break;
    default:
      break;
  }
}

void PitSpeaker::update_gate() {
  constexpr uint8_t both = timer::speaker_gate | timer::speaker_data;
  bool on = (port61_ & both) == both;
  // Rewriting the port with the same gate state neither splits nor restarts the stretch.
  if (on == sounding_) return;
  if (on)
    open_stretch();
  else
    close_stretch();
}

void PitSpeaker::open_stretch() {
  sounding_ = true;
  // Copied because divisor_ may already hold the next tone's value when this stretch closes.
  open_divisor_ = divisor_;
  open_us_ = clock_ ? clock_->now_us() : 0;
  if (observers_) {
    uint16_t d = open_divisor_;
    uint64_t t = open_us_;
    observers_->each([&](MachineObserver& o) { o.speaker_opened(d, t); });
  }
}

void PitSpeaker::close_stretch() {
  sounding_ = false;
  SpeakerStretch s;
  s.divisor = open_divisor_;
  s.open_us = open_us_;
  s.close_us = clock_ ? clock_->now_us() : 0;
  stretches_.push_back(s);
  // One record goes in per call, so dropping one is enough to keep the limit.
  if (stretches_.size() > max_kept_stretches) stretches_.pop_front();
  if (observers_)
    observers_->each([&](MachineObserver& o) { o.speaker_closed(s.divisor, s.open_us, s.close_us); });
}

}  // namespace pc
