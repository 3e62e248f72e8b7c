// The speed calibration, the tone player, the interval timer and the pause.
// Pauses are the PC's empty counting loop, whose counter is stored on every
// pass, so an optimising build cannot shorten them, and whose passes cost
// the same as the speaker's.
#include "console/tones.h"

#include "machine/fine_clock.h"
#include "machine/machine_services.h"
#include "pc/counting_loop.h"

float speed_factor = 0.0f;
int16_t (*tone_sound)(uint16_t divisor, uint32_t count) = speaker_tone;
void (*tone_pause)(uint32_t passes) = busy_wait;

namespace {

struct ToneRow {
  int16_t notes;
  uint16_t base_divisor[2];
  int16_t steps_per_note;
  float decay;
  uint32_t duration_base;  // passes at speed_factor 1.0
  uint32_t gap_base;       // passes at speed_factor 1.0
};

const ToneRow tone_table[tone_falling] = {
    {1, {1491, 0}, 1, 0.0f, 50000, 12000},   {2, {1491, 1491}, 1, 0.0f, 50000, 12000},
    {2, {750, 750}, 5, 0.5f, 25000, 32000},  {2, {1491, 994}, 1, 0.0f, 50000, 24000},
    {2, {994, 1491}, 1, 0.0f, 50000, 24000},
};

constexpr uint32_t ms_per_day = 86400000;

// The only interval timer of the program.
uint32_t timer_base = 0;  // millisecond of the day at the start
uint32_t timer_next = 0;  // elapsed ms after which the next period is over

uint32_t millisecond_of_day() {
  int16_t hours = 0, minutes = 0, seconds = 0, hundredths = 0;
  get_time_of_day(&hours, &minutes, &seconds, &hundredths);
  return (static_cast<uint32_t>(hours) * 3600 + static_cast<uint32_t>(minutes) * 60 +
          static_cast<uint32_t>(seconds)) *
             1000 +
         static_cast<uint32_t>(hundredths) * 10;
}

// Milliseconds from `earlier` to `later` on the DOS clock; a later reading
// below the earlier one means midnight came between them.
uint32_t ms_between(uint32_t earlier, uint32_t later) {
  return later >= earlier ? later - earlier : later + ms_per_day - earlier;
}

// 5 x 65535 passes of the empty counting loop.
void calibration_loop() {
  for (int outer = 0; outer < 5; ++outer) busy_wait(65535);
}

// Timer clocks from `earlier` to `later` on the fine clock, across midnight
// too.
uint64_t fine_clocks_between(uint64_t earlier, uint64_t later) {
  return later >= earlier ? later - earlier : later + fine_clock_day_count - earlier;
}

// base x speed_factor truncated toward zero, kept within 32 bits.
uint32_t scaled_passes(uint32_t base) {
  const double passes = static_cast<double>(base) * static_cast<double>(speed_factor);
  if (!(passes > 0.0)) return 0;
  if (passes >= 4294967295.0) return UINT32_MAX;
  return static_cast<uint32_t>(passes);
}

}  // namespace

void busy_wait(uint32_t passes) { counting_loop(passes); }

int32_t calibrate_speed(void) {
  calibration_loop();  // once untimed, as a warm-up
  const uint32_t t0 = millisecond_of_day();
  const uint64_t f0 = fine_clock_count();
  calibration_loop();
  const uint64_t f1 = fine_clock_count();
  const uint32_t t1 = millisecond_of_day();
  const uint32_t elapsed = ms_between(t0, t1);

  // The DOS clock moves in 55 ms ticks, a large share of a calibration loop
  // on a fast machine, so the factor comes from the fine clock, whose
  // readings are exact timer clocks. With no measurable time at all the
  // factor stays neutral.
  const double fine_elapsed = static_cast<double>(fine_clocks_between(f0, f1)) / fine_clock_counts_per_ms;
  double factor = 1.0;
  if (fine_elapsed > 0.0)
    factor = 1485.0 / fine_elapsed;
  else if (elapsed > 0)
    factor = 1485.0 / elapsed;
  speed_factor = static_cast<float>(factor);
  return static_cast<int32_t>(elapsed);
}

double exp_series(float x) {
  const double v = x;
  const double a = (v * 0.2 + 1.0) * v * 0.25 + 1.0;
  const double b = a * (v / 3.0) + 1.0;
  const double c = b * v * 0.5 + 1.0;
  return c * v + 1.0;
}

int16_t play_tone(int16_t tone) {
  if (tone < tone_prompt || tone > tone_falling) return 0;
  const ToneRow& row = tone_table[tone - 1];
  const uint32_t gap = scaled_passes(row.gap_base);
  const uint32_t duration = scaled_passes(row.duration_base);
  for (int note = 0; note < row.notes; ++note) {
    uint16_t divisor = row.base_divisor[note];
    for (int16_t step = 0; step < row.steps_per_note; ++step) {
      divisor = static_cast<uint16_t>(divisor / 1.12);
      const float exponent = row.decay * static_cast<float>(step);
      const double weight = exp_series(-exponent);
      const uint32_t count = static_cast<uint32_t>(static_cast<double>(duration) * weight);
      tone_sound(divisor, count);
    }
    tone_pause(gap);
  }
  return row.notes;
}

int16_t interval_timer(int16_t mode, int32_t period_ms) {
  const uint32_t now = millisecond_of_day();
  if (mode == 0) {
    timer_base = now;
    timer_next = static_cast<uint32_t>(period_ms);
    return 0;
  }
  if (ms_between(timer_base, now) > timer_next) {
    timer_next += static_cast<uint32_t>(period_ms);
    return 1;
  }
  return 0;
}

int16_t delay_ms(int32_t ms) {
  interval_timer(0, ms);
  while (!interval_timer(1, ms)) {
  }
  return 1;
}
