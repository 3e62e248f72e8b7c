// The VGA's port side: sequencer and graphics controller index/data pairs,
// the attribute controller's flip-flop, the DAC's auto-incrementing index,
// and input status 1 with its retrace timeline.
#include <gtest/gtest.h>

#include "machine_test_support.h"
#include "pc/machine.h"
#include "pc/ports.h"

namespace {

using pc_test::RecordingObserver;

class VgaPorts : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::machine().reset();
    pc::machine().observers.attach(&seen);
  }
  pc::Vga& vga() { return pc::machine().vga; }
  RecordingObserver seen;
};

TEST_F(VgaPorts, WordWritesSetIndexAndData) {
  outpw(0x3C4, 0x0302);
  EXPECT_EQ(vga().map_mask(), 0x03);
  outpw(0x3CE, 0x5508);
  EXPECT_EQ(vga().bit_mask(), 0x55);
  outpw(0x3CE, 0x1803);
  EXPECT_EQ(vga().function_select(), 3);
  outpw(0x3CE, 0x0204);
  EXPECT_EQ(vga().read_map(), 2);
  outp(0x3CE, 8);
  EXPECT_EQ(inp(0x3CF), 0x55);
}

TEST_F(VgaPorts, DacIndexAdvancesAfterEachTriple) {
  outp(0x3C8, 250);
  const int bytes[] = {1, 2, 3, 4, 5, 0xFF, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  for (int b : bytes) outp(0x3C9, b);
  EXPECT_EQ(vga().dac(250).r, 1);
  EXPECT_EQ(vga().dac(251).b, 0x3F) << "components keep 6 bits";
  EXPECT_EQ(vga().dac(255).g, 17);
  EXPECT_EQ(vga().dac(0).r, 0) << "256 wraps to 0 only after a seventh triple";
  auto dac = seen.of("dac");
  ASSERT_EQ(dac.size(), 6u) << "one report per completed register";
  EXPECT_EQ(dac[1].a, 251);
  EXPECT_EQ(dac[1].d, 0x3F);
  // Reading back walks the same way from the read index.
  outp(0x3C7, 251);
  EXPECT_EQ(inp(0x3C9), 4);
  EXPECT_EQ(inp(0x3C9), 5);
  EXPECT_EQ(inp(0x3C9), 0x3F);
  EXPECT_EQ(inp(0x3C9), 7);
}

TEST_F(VgaPorts, PartialTripleChangesNothing) {
  const pc::Rgb6 before = vga().dac(4);
  outp(0x3C8, 4);
  outp(0x3C9, 60);
  outp(0x3C9, 61);
  EXPECT_EQ(vga().dac(4).r, before.r);
  EXPECT_TRUE(seen.of("dac").empty());
  outp(0x3C8, 5);  // a new index starts a new triple
  for (int v : {1, 2, 3}) outp(0x3C9, v);
  EXPECT_EQ(vga().dac(5).b, 3);
  EXPECT_EQ(vga().dac(4).r, before.r);
}

TEST_F(VgaPorts, AttributeFlipFlopAlternatesAndStatusReadResetsIt) {
  inp(0x3DA);
  outp(0x3C0, 0x03);
  outp(0x3C0, 0x2A);
  outp(0x3C0, 0x04);  // index again after the data
  outp(0x3C0, 0x15);
  EXPECT_EQ(vga().palette(3), 0x2A);
  EXPECT_EQ(vga().palette(4), 0x15);
  // Index written, then the status read: the next byte is an index again.
  outp(0x3C0, 0x05);
  inp(0x3DA);
  outp(0x3C0, 0x06);
  outp(0x3C0, 0x11);
  EXPECT_EQ(vga().palette(5), 0x05) << "the mode's default stays";
  EXPECT_EQ(vga().palette(6), 0x11);
  outp(0x3C0, 0x26);
  EXPECT_EQ(inp(0x3C1), 0x11);
  auto writes = seen.of("palette");
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes[2].a, 6);
  EXPECT_EQ(writes[2].b, 0x11);
}

TEST_F(VgaPorts, PixelColourGoesThroughPaletteThenDacAndPelMask) {
  inp(0x3DA);
  outp(0x3C0, 0x05);
  outp(0x3C0, 0x2B);
  outp(0x3C0, 0x20);
  outp(0x3C8, 0x2B);
  for (int v : {10, 20, 30}) outp(0x3C9, v);
  EXPECT_EQ(vga().dac_index_of(5), 0x2B);
  EXPECT_EQ(vga().colour_of(5).g, 20);
  outp(0x3C6, 0x0F);
  EXPECT_EQ(vga().dac_index_of(5), 0x0B);
}

struct RetraceCase {
  uint8_t mode;
  double hz;
};

class Retrace : public ::testing::TestWithParam<RetraceCase> {};

TEST_P(Retrace, StatusBitThreeFollowsTheFrameTimeline) {
  pc::machine().reset();
  REGS r{};
  r.h.al = GetParam().mode;
  int86(0x10, &r, &r);
  auto& clock = pc::machine().clock;
  clock.set_manual(true);
  EXPECT_DOUBLE_EQ(pc::machine().refresh_hz(), GetParam().hz);
  // Sample every 10 us over ten frames: count retrace starts and time.
  const uint64_t frame_us = static_cast<uint64_t>(1e6 / GetParam().hz);
  int starts = 0;
  uint64_t in_retrace_us = 0;
  bool was = (inp(0x3DA) & 8) != 0;
  for (uint64_t t = 0; t < 10 * frame_us; t += 10) {
    clock.advance_us(10);
    int status = inp(0x3DA);
    bool now = (status & 8) != 0;
    if (now) {
      in_retrace_us += 10;
      EXPECT_TRUE(status & 1) << "the display is blanked during retrace";
    }
    if (now && !was) ++starts;
    was = now;
  }
  EXPECT_GE(starts, 9);
  EXPECT_LE(starts, 11);
  EXPECT_NEAR(double(in_retrace_us) / 10, 1400.0, 100.0);
}

INSTANTIATE_TEST_SUITE_P(Modes, Retrace,
                         ::testing::Values(RetraceCase{0x12, 60.0}, RetraceCase{0x03, 70.0},
                                           RetraceCase{0x13, 70.0}));

}  // namespace
