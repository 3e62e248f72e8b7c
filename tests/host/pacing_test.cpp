// Pacing PC time to the host's clock, on a host clock of the test's own: a
// processor far ahead waits, one a little ahead or behind runs on, a long
// lag is let go, and a wait on the host's clock brings PC time up to it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "host/pacing.h"

namespace {

using namespace std::chrono_literals;
using host::Pacer;

// A host clock that moves only when the test says, or when slept on.
class FakeHostTime : public host::HostTime {
 public:
  time_point now() const override { return now_; }
  void sleep_until(time_point t) override {
    sleeps.push_back(t - now_);
    if (t > now_) now_ = t;
  }
  void pass(std::chrono::nanoseconds d) { now_ += d; }
  std::vector<std::chrono::nanoseconds> sleeps;

 private:
  time_point now_ = time_point{} + 1000s;
};

constexpr uint64_t ms_ns = 1000000;

struct PaceCase {
  const char* name;
  int64_t lead_ms;        // how far PC time is ahead of the host's clock (negative: behind)
  bool sleeps;            // whether the pacer waits
  int64_t lead_after_ms;  // how far ahead it is once pace returns
};

class Pacing : public ::testing::TestWithParam<PaceCase> {};

TEST_P(Pacing, WaitsOnlyWhenFarAhead) {
  const PaceCase& c = GetParam();
  FakeHostTime time;
  Pacer pacer(time);
  const uint64_t start = 5000 * ms_ns;
  pacer.start(start);
  time.pass(100ms);
  const uint64_t pc =
      static_cast<uint64_t>(static_cast<int64_t>(start + 100 * ms_ns) + c.lead_ms * int64_t(ms_ns));
  pacer.pace(pc);
  EXPECT_EQ(!time.sleeps.empty(), c.sleeps);
  const int64_t host_pc = static_cast<int64_t>(pacer.host_pc_ns(pc));
  EXPECT_EQ(static_cast<int64_t>(pc) - host_pc, c.lead_after_ms * int64_t(ms_ns));
  EXPECT_EQ(pacer.lags_let_go(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Leads, Pacing,
                         ::testing::Values(PaceCase{"on_time", 0, false, 0},
                                           PaceCase{"a_little_ahead", 5, false, 5},
                                           PaceCase{"at_the_most_lead", 8, false, 8},
                                           PaceCase{"far_ahead_waits_down_to_the_least_lead", 9, true, 4},
                                           PaceCase{"a_second_ahead", 1000, true, 4},
                                           PaceCase{"behind_runs_on", -50, false, -50},
                                           PaceCase{"behind_by_the_most_lag", -200, false, -200}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Pacer, FallenBehindCatchesUpWithoutWaiting) {
  FakeHostTime time;
  Pacer pacer(time);
  pacer.start(0);
  time.pass(150ms);  // the host was busy
  // The processor now runs through the 150 ms without a single wait, then
  // waits once it is far enough ahead again: the mapping did not move.
  uint64_t pc = 0;
  while (pc < 150 * ms_ns) {
    pc += ms_ns;
    pacer.pace(pc);
  }
  EXPECT_TRUE(time.sleeps.empty());
  while (time.sleeps.empty()) {
    pc += ms_ns;
    pacer.pace(pc);
  }
  EXPECT_EQ(pc, 159 * ms_ns);
  EXPECT_EQ(time.now() - (std::chrono::steady_clock::time_point{} + 1000s), 155ms);
}

TEST(Pacer, ALongerLagIsLetGo) {
  FakeHostTime time;
  Pacer pacer(time);
  pacer.start(0);
  time.pass(5s);  // the process was stopped
  pacer.pace(ms_ns);
  EXPECT_EQ(pacer.lags_let_go(), 1u);
  EXPECT_TRUE(time.sleeps.empty());
  // From here PC time runs with the host's clock again.
  EXPECT_EQ(pacer.host_pc_ns(ms_ns), ms_ns);
  EXPECT_EQ(pacer.due(11 * ms_ns), time.now() + 10ms);
}

TEST(Pacer, AfterAWaitPcTimeIsWhereTheHostsClockStands) {
  FakeHostTime time;
  Pacer pacer(time);
  // Not started: the first call starts the mapping where PC time is.
  EXPECT_EQ(pacer.caught_up(700), 700u);
  EXPECT_TRUE(pacer.started());
  time.pass(50ms);
  EXPECT_EQ(pacer.caught_up(700), 700 + 50 * ms_ns);
  // Ahead of the host's clock, PC time is never taken back.
  EXPECT_EQ(pacer.caught_up(900 * ms_ns), 900 * ms_ns);
  EXPECT_EQ(pacer.due(700 + 80 * ms_ns), time.now() + 30ms);
}

// The steady clock and its real sleep, with every sleep asked of it: until
// when, and when it woke.
class RecordedSteadyTime : public host::HostTime {
 public:
  struct Sleep {
    time_point until, woke;
  };
  time_point now() const override { return host::steady_host_time().now(); }
  void sleep_until(time_point t) override {
    host::steady_host_time().sleep_until(t);
    sleeps.push_back({t, now()});
  }
  std::vector<Sleep> sleeps;
};

TEST(Pacer, RealSleepsKeepPcTimeWithTheSteadyClock) {
  // On the real clock: a processor that runs 30 ms of PC time in slices of
  // 1 ms sleeps, never past the moment the PC time it has run is due on the
  // host's clock, is never woken before it asked, and so cannot finish
  // before about 30 ms minus the lead have passed.
  RecordedSteadyTime time;
  Pacer pacer(time);
  const auto start = time.now();
  pacer.start(0);
  size_t checked = 0;
  for (uint64_t pc = ms_ns; pc <= 30 * ms_ns; pc += ms_ns) {
    pacer.pace(pc);
    for (; checked < time.sleeps.size(); ++checked) {
      const RecordedSteadyTime::Sleep& s = time.sleeps[checked];
      EXPECT_LE(s.until, start + std::chrono::nanoseconds(pc)) << "at PC time " << pc;
      EXPECT_GE(s.woke, s.until);
    }
  }
  EXPECT_FALSE(time.sleeps.empty());
  EXPECT_GE(time.now() - start, 30ms - Pacer::max_lead);
}

}  // namespace
