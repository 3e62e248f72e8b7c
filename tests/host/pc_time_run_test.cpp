// Headless runs in PC time, end to end: two runs of one script give the same
// trace and WAV byte for byte; the tones last their counts of passes at any
// processor speed; the banner's pause follows the speed; --real-time keeps
// a headless run to the host's clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "host_support.h"

namespace {

using host_test::RunResult;
using host_test::ScratchDir;

const std::string keybeep = TEST_PROGRAM_DIR "/keybeep";
const std::string tinta = BUILD_DIR "/tinta";

// The PC time a counting pass takes at speed 1.0: 1485 ms for 5 x 65535.
constexpr double reference_pass_ms = 1485.0 / (5 * 65535.0);

std::vector<host_test::TraceEvent> trace_of(const ScratchDir& dir, const std::string& name) {
  bool ok = false;
  auto events = host_test::read_trace(dir.file(name), ok);
  EXPECT_TRUE(ok) << name;
  return events;
}

std::vector<host_test::TraceEvent> events_of(const std::vector<host_test::TraceEvent>& all,
                                             const std::string& ev) {
  std::vector<host_test::TraceEvent> out;
  for (const auto& e : all)
    if (e.ev() == ev) out.push_back(e);
  return out;
}

struct RepeatCase {
  const char* name;
  std::string program;
  std::string keys;
  // A third run's start time, for a script whose trace does not depend on
  // the time of day at all; empty for one that reads the DOS clock.
  std::string time;
};

class RepeatedRun : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(RepeatedRun, GivesTheSameTraceWavAndShotsByteForByte) {
  const RepeatCase& c = GetParam();
  ScratchDir dir;
  std::vector<std::string> names;
  auto run = [&](const std::string& tag, const std::vector<std::string>& more) {
    // Each | becomes a shot: the screen, the caret's blinking included.
    std::string keys;
    int shots = 0;
    for (char ch : c.keys)
      keys += ch == '|' ? "<shot " + tag + std::to_string(shots++) + ".png>" : std::string(1, ch);
    host_test::write_file(dir.file(tag + ".keys"), keys);
    std::vector<std::string> args = {"--headless",   "--keys", tag + ".keys", "--trace",
                                     tag + ".jsonl", "--wav",  tag + ".wav"};
    args.insert(args.end(), more.begin(), more.end());
    return host_test::run(c.program, args, dir);
  };
  const RunResult a = run("a", {});
  const RunResult b = run("b", {});
  EXPECT_EQ(a.status, b.status) << a.err << b.err;
  EXPECT_EQ(a.out, b.out);
  const std::string trace = host_test::read_file(dir.file("a.jsonl"));
  EXPECT_GT(events_of(trace_of(dir, "a.jsonl"), "tone").size(), 0u) << trace;
  EXPECT_EQ(trace, host_test::read_file(dir.file("b.jsonl")));
  const std::string wav = host_test::read_file(dir.file("a.wav"));
  EXPECT_GT(wav.size(), 44u);
  EXPECT_TRUE(wav == host_test::read_file(dir.file("b.wav"))) << "the WAVs differ";
  const auto shots = std::count(c.keys.begin(), c.keys.end(), '|');
  for (int n = 0; n < shots; ++n) {
    const std::string shot = std::to_string(n) + ".png";
    const std::string first = host_test::read_file(dir.file("a" + shot));
    EXPECT_GT(first.size(), 0u) << shot;
    EXPECT_TRUE(first == host_test::read_file(dir.file("b" + shot))) << "shot " << n << " differs";
  }
  if (c.time.empty()) return;
  run("c", {"--time", c.time});
  EXPECT_EQ(trace, host_test::read_file(dir.file("c.jsonl"))) << "at " << c.time;
  EXPECT_TRUE(wav == host_test::read_file(dir.file("c.wav"))) << "at " << c.time;
}

INSTANTIATE_TEST_SUITE_P(Scripts, RepeatedRun,
                         ::testing::Values(RepeatCase{"keybeep_beeps_and_waits", keybeep,
                                                      "ab<wait 300>b<Up>b<wait 55>q", "10:00:00"},
                                           RepeatCase{"keybeep_over_midnight", keybeep, "b<wait 1000>bq",
                                                      "23:59:59.50"},
                                           // The editor's banner, its prompt with the caret blinking during
                                           // the waits, a refused key's double beep, and the way out.
                                           RepeatCase{"tinta_prompt_and_caret", tinta,
                                                      "r<wait 700>|abc<wait 333>|<wait 100>|<Up><Esc>q", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SpeedCase {
  const char* name;
  const char* speed;
  double factor;
};

class RunAtSpeed : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(RunAtSpeed, TonesLastTheirCountsOfPassesAndTheBannerFollowsTheSpeed) {
  const SpeedCase& c = GetParam();
  ScratchDir dir;
  const RunResult r = host_test::run(
      keybeep, {"--headless", "--cpu-speed", c.speed, "--type", "b<wait 100>q", "--trace", "t.jsonl"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto events = trace_of(dir, "t.jsonl");
  const auto keys = events_of(events, "key");
  const auto tones = events_of(events, "tone");
  ASSERT_EQ(keys.size(), 2u);
  ASSERT_EQ(tones.size(), 2u);
  // The calibration (two loops of 5 x 65535 passes) comes before the first key.
  const double pass_ms = reference_pass_ms / c.factor;
  EXPECT_NEAR(std::stod(keys[0].get("t")), 2 * 5 * 65535 * pass_ms, 0.1);
  // Tone 2 at the factor the calibration finds: two sounds of 50000 x factor
  // passes, each followed by a pause of 12000 x factor passes; the same
  // lengths in milliseconds at any speed.
  for (const auto& tone : tones) {
    EXPECT_EQ(tone.get("divisor"), "1331");
    EXPECT_NEAR(std::stod(tone.get("ms")), 50000 * c.factor * pass_ms, 0.1) << c.speed;
  }
  EXPECT_NEAR(std::stod(tones[1].get("t")) - std::stod(tones[0].get("t")), 62000 * c.factor * pass_ms, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Speeds, RunAtSpeed,
                         ::testing::Values(SpeedCase{"default", "6", 6.0}, SpeedCase{"speed_2_5", "2.5", 2.5},
                                           SpeedCase{"speed_33", "33", 33.0},
                                           // The fastest: the calibration's 1.5 ms is read to a
                                           // timer clock, and the tones still last their counts.
                                           SpeedCase{"fastest", "1000", 1000.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PcTimeRun, TheDefaultSpeedShowsTheBannerHalfASecond) {
  ScratchDir dir;
  const RunResult r = host_test::run(tinta, {"--headless", "--type", "q", "--trace", "t.jsonl"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto modes = events_of(trace_of(dir, "t.jsonl"), "mode");
  // The VGA test's mode 18, the banner's text mode, the editor's mode 18.
  ASSERT_EQ(modes.size(), 4u);
  const double shown_ms = std::stod(modes[2].get("t")) - std::stod(modes[1].get("t"));
  EXPECT_NEAR(shown_ms, 495.0, 1.0);
}

TEST(PcTimeRun, HeadlessWaitsCostNoHostTimeUnlessInRealTime) {
  ScratchDir dir;
  // Four seconds of PC time: the banner, a tone, a long wait.
  const std::vector<std::string> args = {"--headless", "--type", "b<wait 3000>q", "--trace", "t.jsonl"};
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(host_test::run(keybeep, args, dir).status, 0);
  std::vector<std::string> real_time = args;
  real_time.push_back("--real-time");
  const auto middle = std::chrono::steady_clock::now();
  ASSERT_EQ(host_test::run(keybeep, real_time, dir).status, 0);
  const auto end = std::chrono::steady_clock::now();
  const auto exit = events_of(trace_of(dir, "t.jsonl"), "exit");
  ASSERT_EQ(exit.size(), 1u);
  const double pc_ms = std::stod(exit[0].get("t"));
  EXPECT_GT(pc_ms, 3800.0);
  // In real time the run cannot end before its PC time has passed (less the
  // little the processor may run ahead); free-running it takes a fraction.
  const double paced_ms = std::chrono::duration<double, std::milli>(end - middle).count();
  EXPECT_GE(paced_ms, pc_ms - 10.0);
  EXPECT_LT(middle - start, end - middle);
}

}  // namespace
