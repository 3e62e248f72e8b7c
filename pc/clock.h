// The PC's clocks: a fine clock in microseconds since the machine was reset,
// and the DOS time of day, which follows the host's local time (or a start
// time set by an option) and advances in timer ticks of 18.2 Hz.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>

namespace pc {

struct TimeOfDay {
  uint8_t hours = 0, minutes = 0, seconds = 0, hundredths = 0;
};

class Clock {
 public:
  // `start_ms_of_day`: the time of day at reset, in milliseconds since
  // midnight; none means the host's local time.
  void reset(std::optional<uint32_t> start_ms_of_day = std::nullopt);

  uint64_t now_us() const;
  // DOS function 2Ch: whole ticks since midnight turned into h:m:s.hh, so
  // the hundredths move in steps of 5 or 6 and wrap at midnight.
  TimeOfDay time_of_day() const;

 private:
  std::chrono::steady_clock::time_point start_{};
  uint64_t start_us_of_day_ = 0;
};

}  // namespace pc
