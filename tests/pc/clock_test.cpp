// The PC's clocks: the DOS time of day in whole timer ticks, its wrap at
// midnight, the BIOS tick count and midnight flag, timer channel 0's count,
// and the PC time every one of them follows.
#include <gtest/gtest.h>

#include <ctime>

#include "machine_test_support.h"
#include "pc/machine.h"
#include "pc/timer_ports.h"

namespace {

// PC time moves only as each test says.
using pc_test::uncharged::call;
using pc_test::uncharged::inp;
using pc_test::uncharged::outp;

uint32_t hundredths_of(const REGS& r) { return ((r.h.ch * 60u + r.h.cl) * 60u + r.h.dh) * 100u + r.h.dl; }

class Clocks : public ::testing::Test {
 protected:
  void start_at(uint32_t ms_of_day) {
    pc::MachineOptions o;
    o.start_ms_of_day = ms_of_day;
    pc::machine().reset(o);
  }
  pc::Clock& clock() { return pc::machine().clock; }
};

TEST_F(Clocks, DosTimeMovesInWholeTicks) {
  start_at(10 * 3600000u + 17 * 60000u + 3000u);  // 10:17:03
  REGS first = call(0x21, 0x2C00);
  EXPECT_EQ(first.h.ch, 10);
  EXPECT_EQ(first.h.cl, 17);
  // The reading is the start of the current tick, up to 54.9 ms back, so it may still show
  // 10:17:02.9x; hundredths above 50 tell that case.
  EXPECT_EQ(first.h.dh, 3 - (first.h.dl > 50 ? 1 : 0));
  uint32_t last = hundredths_of(first);
  uint64_t last_change_us = 0;
  int changes = 0;
  for (uint64_t t = 1; t <= 3000; ++t) {  // three seconds in 1 ms steps
    clock().advance_us(1000);
    uint32_t now = hundredths_of(call(0x21, 0x2C00));
    if (now == last) continue;
    uint32_t step = now - last;
    // A tick lasts 5.49 hundredths and a reading drops the fraction, so neighbouring ticks read 5
    // or 6 apart.
    EXPECT_TRUE(step == 5 || step == 6) << "step " << step << " at " << t << " ms";
    // The start lies part way through a tick, so the first change comes early and its gap is not
    // measured.
    if (changes > 0) {
      uint64_t gap = t * 1000 - last_change_us;
      EXPECT_GE(gap, 54000u);
      EXPECT_LE(gap, 56000u);
    }
    last_change_us = t * 1000;
    last = now;
    ++changes;
  }
  EXPECT_NEAR(changes, 3 * 18.2065, 1.5);
}

TEST_F(Clocks, MidnightWrapsToZero) {
  struct Case {
    uint32_t start_ms;
    uint8_t first_hundredths;
  } cases[] = {
      {86399500, 46},  // 23:59:59.50 reads as the tick begun at .46
      // 23:59:59.90 lies after the last whole tick of the day (23:59:59.79):
      // the clock starts in that tick.
      {86399900, 79},
  };
  for (const Case& c : cases) {
    // Traced for the first case: 86399.5 s is 1573033.57 ticks, and tick 1573033 began at
    // 86399.468 s, hence 46 hundredths.
    start_at(c.start_ms);
    REGS r = call(0x21, 0x2C00);
    EXPECT_EQ(r.h.ch, 23);
    EXPECT_EQ(r.h.cl, 59);
    EXPECT_EQ(r.h.dh, 59);
    EXPECT_EQ(r.h.dl, c.first_hundredths);
    EXPECT_EQ(call(0x1A, 0x0000).h.al, 0) << "no midnight yet";
    bool wrapped = false;
    uint8_t last = r.h.dl;
    // Midnight is at most half a second away; the bound makes a clock that does not wrap fail the
    // test instead of looping on.
    for (int ms = 0; ms < 1000 && !wrapped; ++ms) {
      clock().advance_us(1000);
      r = call(0x21, 0x2C00);
      wrapped = r.h.ch == 0;
      if (!wrapped) {
        EXPECT_EQ(r.h.ch, 23);
        EXPECT_EQ(r.h.dh, 59);
        EXPECT_GE(r.h.dl, last);
        last = r.h.dl;
      }
    }
    ASSERT_TRUE(wrapped) << c.start_ms;
    EXPECT_EQ(last, 79) << "the last tick of the day was seen";
    EXPECT_EQ(r.h.cl, 0);
    EXPECT_EQ(r.h.dh, 0);
    EXPECT_EQ(r.h.dl, 0);
    // The first read after the wrap returns the midnight flag and clears it, so the two reads must
    // keep this order. The DOS time calls in the loop must leave the flag alone.
    REGS ticks = call(0x1A, 0x0000);
    EXPECT_EQ(ticks.h.al, 1) << "the BIOS says midnight passed";
    EXPECT_EQ(ticks.x.cx, 0);
    EXPECT_EQ(ticks.x.dx, 0);
    EXPECT_EQ(call(0x1A, 0x0000).h.al, 0) << "and says it only once";
  }
}

TEST_F(Clocks, BiosTicksAreTheTicksOfTheDosTime) {
  start_at(12 * 3600000u);
  for (int i = 0; i < 50; ++i) {
    clock().advance_us(37000);
    REGS t = call(0x1A, 0x0000);
    uint32_t ticks = uint32_t(t.x.cx) << 16 | t.x.dx;
    // Needs 64 bits: at noon 786521 * 6553600 is about 5.15e12. The quotient is 4319998, which DOS
    // shows as 11:59:59.98.
    EXPECT_EQ(hundredths_of(call(0x21, 0x2C00)), uint64_t(ticks) * 6553600 / 1193182);
  }
  REGS t = call(0x1A, 0x0000);
  // The loop has gone on 1.85 s, about 34 ticks, which changes the low word only.
  EXPECT_EQ(t.x.cx, 0x000C) << "noon is tick 786521 (C0059h)";
}

TEST_F(Clocks, ChannelZeroCountRunsDownOncePerTick) {
  start_at(5000);
  auto read_count = [] {
    outp(timer::control_port, timer::latch_channel0);
    // The low byte comes first from the port. Reading it in its own statement fixes the order,
    // which one expression with two calls would not.
    int low = inp(timer::channel0_port);
    return low | inp(timer::channel0_port) << 8;
  };
  // Joins tick and count into one rising number; the count runs down, so it is subtracted. Tick 91
  // with count 65000 gives 91 * 65536 + 535 = 5964311.
  auto fine = [&] {
    REGS t = call(0x1A, 0x0000);
    uint64_t ticks = uint64_t(t.x.cx) << 16 | t.x.dx;
    return ticks * 65536 + (65535 - read_count());
  };
  uint64_t previous = fine();
  const uint64_t steps_us[] = {1, 3, 50, 838, 54925, 1, 100000, 7, 55000};
  for (uint64_t step : steps_us) {
    clock().advance_us(step);
    uint64_t now = fine();
    EXPECT_GT(now, previous) << "after " << step << " us";
    double expected = step * 1.193182;
    // Readings are whole counts, so a difference can be off by the dropped fractions: 1 us is 1.19
    // counts and may show as 1 or 2.
    EXPECT_NEAR(double(now - previous), expected, 2.0) << "after " << step << " us";
    previous = now;
  }
  // A latched count stays while time passes until both bytes are read.
  const int at_latch = clock().channel0_count();
  outp(timer::control_port, timer::latch_channel0);
  int low = inp(timer::channel0_port);
  // This is about 23864 counts, enough to change the high byte if the latch did not hold it.
  clock().advance_us(20000);
  int high = inp(timer::channel0_port);
  EXPECT_EQ(high << 8 | low, at_latch);
  EXPECT_NE(read_count(), at_latch) << "the next latch takes the count anew";
}

TEST_F(Clocks, PcTimeMovesOnlyWithTheProcessorAndWaits) {
  start_at(0);
  auto& c = clock();
  EXPECT_EQ(c.now_ns(), 0u) << "PC time starts at the reset";
  for (int i = 0; i < 1000; ++i) call(0x21, 0x2C00);
  EXPECT_EQ(c.now_ns(), 0u) << "asking the time does not move it";
  c.advance_us(1234);
  EXPECT_EQ(c.now_us(), 1234u);
  c.advance_ns(999);
  EXPECT_EQ(c.now_ns(), 1234999u);
  // The processor moves it by the cycles it runs, at its speed.
  pc::machine().cpu.charge(static_cast<uint64_t>(pc::machine().cpu.hz()));
  EXPECT_NEAR(double(c.now_ns()), 1234999.0 + 1e9, 100.0);
  EXPECT_EQ(c.ticks_since_midnight(), 18u) << "a second is 18.2 ticks";
}

TEST_F(Clocks, DefaultTimeIsTheHostsLocalTime) {
  pc::machine().reset();
  REGS r = call(0x21, 0x2C00);
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  int host_s = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  int pc_s = (r.h.ch * 60 + r.h.cl) * 60 + r.h.dh;
  // Taking the difference round the day keeps a midnight between the two readings harmless: host 1
  // and PC 86399 give 2. Values from 86397 up mean that the PC is slightly ahead.
  int diff = (host_s - pc_s + 86400) % 86400;
  EXPECT_TRUE(diff <= 3 || diff >= 86397) << "host " << host_s << " pc " << pc_s;
}

TEST_F(Clocks, UnknownDosFunctionLeavesRegisters) {
  start_at(0);
  REGS r = call(0x21, 0x7755, 0x1111, 0x2222, 0x3333);
  EXPECT_EQ(r.h.al, 0);
  EXPECT_EQ(r.h.ah, 0x77);
  EXPECT_EQ(r.x.bx, 0x1111);
  EXPECT_EQ(r.x.cx, 0x2222);
  EXPECT_EQ(r.x.dx, 0x3333);
}

}  // namespace
