// The tone table, the speed scaling of tones, the calibration, the interval
// timer on the DOS clock, the pause, and the fine clock they rely on.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/tones.h"
#include "machine/fine_clock.h"
#include "machine/machine_services.h"
#include "pc/cpu.h"
#include "pc/machine.h"

namespace {

struct Sound {
  uint16_t divisor;
  uint32_t count;
  bool operator==(const Sound&) const = default;
};
std::vector<Sound> sounds;
std::vector<uint32_t> pauses;

int16_t record_sound(uint16_t divisor, uint32_t count) {
  sounds.push_back({divisor, count});
  return speaker_tone(divisor, count);
}
void record_pause(uint32_t passes) {
  pauses.push_back(passes);
  busy_wait(passes);
}

class TonesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::machine().reset();
    sounds.clear();
    pauses.clear();
    tone_sound = record_sound;
    tone_pause = record_pause;
  }
  void TearDown() override {
    tone_sound = speaker_tone;
    tone_pause = busy_wait;
    speed_factor = 0.0f;
  }
};

TEST(ExpSeries, FifthDegreePolynomialOfExp) {
  struct Case {
    float x;
    double want;
  };
  const Case cases[] = {{0.0f, 1.0},           {-0.5f, 0.6065104167}, {-1.0f, 0.3666666667},
                        {-1.5f, 0.2101562500}, {-2.0f, 0.0666666667}, {1.0f, 2.7166666667}};
  for (const Case& c : cases) EXPECT_NEAR(exp_series(c.x), c.want, 5e-11) << c.x;
}

struct ToneCase {
  const char* name;
  int16_t tone;
  float factor;
  int16_t notes;
  std::vector<Sound> sounds;
  std::vector<uint32_t> pauses;
};

std::vector<Sound> twice(std::vector<Sound> v) {
  const size_t n = v.size();
  for (size_t i = 0; i < n; ++i) v.push_back(v[i]);
  return v;
}

TEST_F(TonesTest, ToneTableScaledBySpeedFactor) {
  const std::vector<Sound> chirp1 = {{669, 25000}, {597, 15162}, {533, 9166}, {475, 5253}, {424, 1666}};
  const std::vector<Sound> chirp2 = {{669, 50000}, {597, 30325}, {533, 18333}, {475, 10507}, {424, 3333}};
  const ToneCase cases[] = {
      {"tone 1", tone_prompt, 1.0f, 1, {{1331, 50000}}, {12000}},
      {"tone 2", tone_refusal, 1.0f, 2, {{1331, 50000}, {1331, 50000}}, {12000, 12000}},
      {"tone 3", tone_chirp, 1.0f, 2, twice(chirp1), {32000, 32000}},
      {"tone 4", tone_rising, 1.0f, 2, {{1331, 50000}, {887, 50000}}, {24000, 24000}},
      {"tone 5", tone_falling, 1.0f, 2, {{887, 50000}, {1331, 50000}}, {24000, 24000}},
      {"tone 3 at factor 2", tone_chirp, 2.0f, 2, twice(chirp2), {64000, 64000}},
      // Durations beyond 16 bits are sounded in full, not cut to the low bits.
      {"tone 2 at factor 2", tone_refusal, 2.0f, 2, {{1331, 100000}, {1331, 100000}}, {24000, 24000}},
      {"tone 1 at factor 1.5", tone_prompt, 1.5f, 1, {{1331, 75000}}, {18000}},
      {"tone 1 at factor 0.5", tone_prompt, 0.5f, 1, {{1331, 25000}}, {6000}},
      {"unknown tone 0", 0, 1.0f, 0, {}, {}},
      {"unknown tone 6", 6, 1.0f, 0, {}, {}},
      {"unknown tone -1", -1, 1.0f, 0, {}, {}},
  };
  for (const ToneCase& c : cases) {
    pc::machine().reset();
    sounds.clear();
    pauses.clear();
    speed_factor = c.factor;
    EXPECT_EQ(play_tone(c.tone), c.notes) << c.name;
    EXPECT_EQ(sounds, c.sounds) << c.name;
    EXPECT_EQ(pauses, c.pauses) << c.name;
    // Each call reached the speaker as one stretch of its divisor.
    const auto& stretches = pc::machine().pit_speaker.stretches();
    ASSERT_EQ(stretches.size(), c.sounds.size()) << c.name;
    for (size_t i = 0; i < stretches.size(); ++i)
      EXPECT_EQ(stretches[i].divisor, c.sounds[i].divisor) << c.name << " stretch " << i;
    EXPECT_FALSE(pc::machine().pit_speaker.sounding()) << c.name;
  }
}

TEST_F(TonesTest, PitchesDoNotDependOnTheFactor) {
  for (float factor : {0.25f, 1.0f, 3.0f}) {
    sounds.clear();
    speed_factor = factor;
    play_tone(tone_rising);
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].divisor, 1331) << factor;
    EXPECT_EQ(sounds[1].divisor, 887) << factor;
  }
}

TEST_F(TonesTest, HugeFactorIsHeldAtThirtyTwoBits) {
  speed_factor = 1e6f;  // 50000 x 1e6 passes do not fit 32 bits
  tone_sound = [](uint16_t divisor, uint32_t count) -> int16_t {
    sounds.push_back({divisor, count});
    return 0;
  };
  tone_pause = [](uint32_t passes) { pauses.push_back(passes); };
  play_tone(tone_prompt);
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].count, UINT32_MAX);
  EXPECT_EQ(pauses, std::vector<uint32_t>{4294967295u});
}

struct SpeedCase {
  double speed;
  const char* name;
};

std::string speed_name(const ::testing::TestParamInfo<SpeedCase>& info) { return info.param.name; }

class AtSpeed : public ::testing::TestWithParam<SpeedCase> {
 protected:
  void SetUp() override {
    pc::MachineOptions options;
    options.start_ms_of_day = 10 * 3600000 + 7;
    options.cpu_speed = GetParam().speed;
    pc::machine().reset(options);
  }
  void TearDown() override { speed_factor = 0.0f; }
  // The PC time `passes` passes of the counting loop take, in microseconds.
  static double passes_us(double passes) { return passes * pc::machine().cpu.pass_ns() / 1000.0; }
};

TEST_P(AtSpeed, CalibrationFindsTheFactorOfTheSpeedAndPausesForTwoLoops) {
  const uint64_t before_us = pc::machine().clock.now_us();
  const int32_t elapsed = calibrate_speed();
  const double paused_ms = (pc::machine().clock.now_us() - before_us) / 1000.0;
  const double speed = GetParam().speed;
  // The fine clock's readings cost the processor a few microseconds inside
  // the timed loop: the factor comes out a hair low.
  EXPECT_NEAR(speed_factor, speed, speed * 2e-4);
  EXPECT_LE(speed_factor, speed);
  // The DOS clock's reading of the same loop, good to a tick.
  EXPECT_NEAR(elapsed, 1485.0 / speed, 56.0);
  // The pause after the banner is the two calibration loops.
  EXPECT_NEAR(paused_ms, 2 * 1485.0 / speed, 1.0 / speed);
}

TEST_P(AtSpeed, EveryToneLastsItsCountsOfPasses) {
  calibrate_speed();
  for (int16_t tone = tone_prompt; tone <= tone_falling; ++tone) {
    pc::machine().pit_speaker.reset(&pc::machine().clock, &pc::machine().observers);
    sounds.clear();
    pauses.clear();
    tone_sound = record_sound;
    tone_pause = record_pause;
    play_tone(tone);
    const auto& stretches = pc::machine().pit_speaker.stretches();
    ASSERT_EQ(stretches.size(), sounds.size()) << "tone " << tone;
    for (size_t i = 0; i < stretches.size(); ++i) {
      // The passes, and the port write that opened the gate.
      const double want_us = passes_us(sounds[i].count) + pc::cpu::port_cycles * 1e6 / pc::machine().cpu.hz();
      EXPECT_NEAR(double(stretches[i].close_us - stretches[i].open_us), want_us, 1.0)
          << "tone " << tone << " sound " << i;
    }
  }
  // Whatever the speed, the calibrated counts give tone 1 its 227 ms.
  const uint32_t count = sounds.empty() ? 0 : sounds[0].count;
  EXPECT_NEAR(passes_us(count) / 1000.0, 50000 * 1485.0 / 327675, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Speeds, AtSpeed,
                         ::testing::Values(SpeedCase{1.0, "reference"}, SpeedCase{2.5, "speed_2_5"},
                                           SpeedCase{6.0, "default"}, SpeedCase{40.0, "speed_40"}),
                         speed_name);

TEST_F(TonesTest, CalibrationAcrossMidnightGivesNoNearZeroFactor) {
  // Start shortly before the day's last tick and calibrate again and again
  // until the day has changed; every factor stays like the others.
  pc::MachineOptions options;
  options.start_ms_of_day = 86400000 - 300;
  pc::machine().reset(options);
  const int32_t first = calibrate_speed();
  const float reference = speed_factor;
  ASSERT_GT(reference, 0.0f);
  int16_t h = 23, m = 0, s = 0, hh = 0;
  int runs = 0;
  while (h == 23 && runs < 100000) {
    const int32_t elapsed = calibrate_speed();
    EXPECT_LT(elapsed, 1000) << "midnight read as a day-long calibration";
    EXPECT_GT(speed_factor, reference / 100.0f) << "run " << runs;
    get_time_of_day(&h, &m, &s, &hh);
    ++runs;
  }
  EXPECT_EQ(h, 0) << "midnight never came";
  EXPECT_LT(first, 1000);
}

struct TimerCase {
  const char* name;
  uint32_t start_ms;
  int low_slack_ms;  // a report may come this much before its period ends
};

TEST_F(TonesTest, IntervalTimerReportsOncePerPeriodFromTheStart) {
  // The DOS clock moves in ticks of about 55 ms and the timer reads whole
  // hundredths, so a period's report comes up to a tick and the poll step
  // late, and as much early when the start was not on a tick. The DOS clock's day (1800B0h ticks) ends about
  // 147 ms before the nominal 24 hours it stands for, so the period over midnight may be reported that much
  // early; there is no burst of reports.
  const TimerCase cases[] = {
      {"from a tick", 0, 0},
      {"mid-day", 12 * 3600000 + 17, 65},
      {"across midnight", 86400000 - 1000, 65 + 150},
  };
  const int step_ms = 10, period = 250, run_ms = 3000;
  for (const TimerCase& c : cases) {
    pc::MachineOptions options;
    options.start_ms_of_day = c.start_ms;
    pc::machine().reset(options);
    EXPECT_EQ(interval_timer(0, period), 0) << c.name;
    std::vector<int> reports;
    for (int t = step_ms; t <= run_ms; t += step_ms) {
      pc::machine().clock.advance_us(step_ms * 1000);
      if (interval_timer(1, period)) reports.push_back(t);
    }
    ASSERT_GE(reports.size(), 11u) << c.name;
    ASSERT_LE(reports.size(), 12u) << c.name;
    for (size_t k = 0; k < reports.size(); ++k) {
      const int due = period * static_cast<int>(k + 1);
      EXPECT_GT(reports[k], due - c.low_slack_ms) << c.name << " report " << k + 1;
      EXPECT_LE(reports[k], due + 55 + 10 + step_ms) << c.name << " report " << k + 1;
    }
  }
}

TEST_F(TonesTest, IntervalTimerLatePollReportsOnePeriodAtATime) {
  pc::MachineOptions options;
  options.start_ms_of_day = 0;
  pc::machine().reset(options);
  interval_timer(0, 250);
  pc::machine().clock.advance_us(800000);
  // Three periods are over: three polls report one each, the fourth none.
  const std::vector<int16_t> want = {1, 1, 1, 0};
  std::vector<int16_t> got;
  for (int i = 0; i < 4; ++i) got.push_back(interval_timer(1, 250));
  EXPECT_EQ(got, want);
  // The next period still counts from the start: over past 1000 ms.
  pc::machine().clock.advance_us(160000);
  EXPECT_EQ(interval_timer(1, 250), 0);
  pc::machine().clock.advance_us(100000);
  EXPECT_EQ(interval_timer(1, 250), 1);
}

TEST_F(TonesTest, IntervalTimerRestartDiscardsTheFirstTiming) {
  pc::MachineOptions options;
  options.start_ms_of_day = 0;
  pc::machine().reset(options);
  interval_timer(0, 250);
  pc::machine().clock.advance_us(200000);
  EXPECT_EQ(interval_timer(0, 250), 0);
  pc::machine().clock.advance_us(100000);  // 300 ms after the first start
  EXPECT_EQ(interval_timer(1, 250), 0);
  pc::machine().clock.advance_us(250000);
  EXPECT_EQ(interval_timer(1, 250), 1);
}

uint32_t ms_of_day_now() {
  int16_t h = 0, m = 0, s = 0, hh = 0;
  get_time_of_day(&h, &m, &s, &hh);
  return (static_cast<uint32_t>(h) * 3600 + m * 60 + s) * 1000 + hh * 10;
}

TEST_F(TonesTest, DelayWaitsLongerThanAskedOnTheDosClock) {
  const uint32_t cases[] = {0, 120};
  for (uint32_t ms : cases) {
    pc::MachineOptions options;
    options.start_ms_of_day = 3600000;
    pc::machine().reset(options);
    const uint32_t before = ms_of_day_now();
    EXPECT_EQ(delay_ms(static_cast<int32_t>(ms)), 1);
    const uint32_t after = ms_of_day_now();
    EXPECT_GT(after - before, ms) << ms;
  }
}

TEST(FineClock, FollowsTheMachineClockBetweenTicks) {
  struct Case {
    uint32_t start_ms;
    uint64_t advance_us;
  };
  const Case cases[] = {
      {0, 0}, {0, 1}, {0, 54924}, {0, 54926}, {0, 123456}, {5000, 999999}, {3600000, 60000000},
  };
  for (const Case& c : cases) {
    pc::MachineOptions options;
    options.start_ms_of_day = c.start_ms;
    pc::machine().reset(options);
    const double before = fine_clock_ms();
    EXPECT_GE(before, c.start_ms - 0.001) << c.start_ms;
    EXPECT_LT(before, c.start_ms + 1.0) << c.start_ms;
    // A reading itself costs the processor a little time.
    const double read_ms = fine_clock_ms() - before;
    EXPECT_GT(read_ms, 0.0);
    EXPECT_LT(read_ms, 0.05);
    const double from = fine_clock_ms();
    pc::machine().clock.advance_us(c.advance_us);
    EXPECT_NEAR(fine_clock_ms() - from, c.advance_us / 1000.0 + read_ms, 0.002)
        << c.start_ms << " + " << c.advance_us << " us";
  }
}

TEST(FineClock, RisesSteadilyThroughTicksAndWrapsAtMidnight) {
  pc::MachineOptions options;
  options.start_ms_of_day = 86400000 - 300;
  pc::machine().reset(options);
  double last = fine_clock_ms();
  const double read_ms = fine_clock_ms() - last;
  last += read_ms;
  int wraps = 0;
  for (int i = 0; i < 6000; ++i) {
    pc::machine().clock.advance_us(97);
    const double now = fine_clock_ms();
    if (now < last) {
      ++wraps;
      EXPECT_GT(last, fine_clock_day_ms - 1.0);
      EXPECT_LT(now, 1.0);
    } else {
      EXPECT_NEAR(now - last, 0.097 + read_ms, 0.002) << "step " << i;
    }
    last = now;
  }
  EXPECT_EQ(wraps, 1);
}

}  // namespace
