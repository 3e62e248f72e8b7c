// The VGA's port side: sequencer and graphics controller index/data pairs,
// the attribute controller's flip-flop, the DAC's auto-incrementing index,
// and input status 1 with its retrace timeline.
#include <gtest/gtest.h>

#include "machine_test_support.h"
#include "pc/machine.h"
#include "pc/ports.h"
#include "pc/vga_registers.h"
#include "tests/support/case_names.h"

namespace {

using pc_test::RecordingObserver;

class VgaPorts : public ::testing::Test {
 protected:
  // The observer is attached after the reset, so the reports counted in the tests do not include
  // the reset's own changes.
  void SetUp() override {
    pc::machine().reset();
    pc::machine().observers.attach(&seen);
  }
  pc::Vga& vga() { return pc::machine().vga; }
  RecordingObserver seen;
};

TEST_F(VgaPorts, WordWritesSetIndexAndData) {
  // A word write puts its low byte in the index port and its high byte in the data port next to
  // it.
  outpw(vga::sequencer_index_port, 0x03 << 8 | vga::seq_map_mask);
  EXPECT_EQ(vga().map_mask(), 0x03);
  outpw(vga::graphics_index_port, 0x55 << 8 | vga::gc_bit_mask);
  EXPECT_EQ(vga().bit_mask(), 0x55);
  outpw(vga::graphics_index_port, vga::function_xor << 8 | vga::gc_data_rotate);
  // The function sits in bits 3 and 4 of its register; function_select gives it shifted down, so
  // XOR reads as 3.
  EXPECT_EQ(vga().function_select(), 3);
  outpw(vga::graphics_index_port, 0x02 << 8 | vga::gc_read_map);
  EXPECT_EQ(vga().read_map(), 2);
  outp(vga::graphics_index_port, vga::gc_bit_mask);
  // The bit mask still holds its value although other registers were written through the same pair
  // in between.
  EXPECT_EQ(inp(vga::graphics_data_port), 0x55);
}

TEST_F(VgaPorts, DacIndexAdvancesAfterEachTriple) {
  outp(vga::dac_write_index_port, 250);
  // Six triples for registers 250 to 255. The 0xFF is the blue of 251 and comes back as 0xFF &
  // 0x3F = 0x3F.
  const int bytes[] = {1, 2, 3, 4, 5, 0xFF, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  for (int b : bytes) outp(vga::dac_data_port, b);
  EXPECT_EQ(vga().dac(250).r, 1);
  EXPECT_EQ(vga().dac(251).b, 0x3F) << "components keep 6 bits";
  EXPECT_EQ(vga().dac(255).g, 17);
  EXPECT_EQ(vga().dac(0).r, 0) << "256 wraps to 0 only after a seventh triple";
  auto dac = seen.of("dac");
  ASSERT_EQ(dac.size(), 6u) << "one report per completed register";
  EXPECT_EQ(dac[1].a, 251);
  EXPECT_EQ(dac[1].d, 0x3F);
  // Reading back walks the same way from the read index.
  outp(vga::dac_read_index_port, 251);
  EXPECT_EQ(inp(vga::dac_data_port), 4);
  EXPECT_EQ(inp(vga::dac_data_port), 5);
  EXPECT_EQ(inp(vga::dac_data_port), 0x3F);
  // The fourth read has moved on to the red of 252.
  EXPECT_EQ(inp(vga::dac_data_port), 7);
}

TEST_F(VgaPorts, PartialTripleChangesNothing) {
  const pc::Rgb6 before = vga().dac(4);
  outp(vga::dac_write_index_port, 4);
  outp(vga::dac_data_port, 60);
  // Only two of three components have come, so register 4 must keep its colour and no report may
  // be sent.
  outp(vga::dac_data_port, 61);
  EXPECT_EQ(vga().dac(4).r, before.r);
  EXPECT_TRUE(seen.of("dac").empty());
  outp(vga::dac_write_index_port, 5);  // a new index starts a new triple
  for (int v : {1, 2, 3}) outp(vga::dac_data_port, v);
  EXPECT_EQ(vga().dac(5).b, 3);
  EXPECT_EQ(vga().dac(4).r, before.r);
}

TEST_F(VgaPorts, AttributeFlipFlopAlternatesAndStatusReadResetsIt) {
  // Puts the flip-flop in a known state: without it, the first byte could be taken as data.
  inp(vga::input_status_1_port);
  outp(vga::attribute_port, 0x03);
  outp(vga::attribute_port, 0x2A);
  outp(vga::attribute_port, 0x04);  // index again after the data
  outp(vga::attribute_port, 0x15);
  EXPECT_EQ(vga().palette(3), 0x2A);
  EXPECT_EQ(vga().palette(4), 0x15);
  // Index written, then the status read: the next byte is an index again.
  outp(vga::attribute_port, 0x05);
  inp(vga::input_status_1_port);
  outp(vga::attribute_port, 0x06);
  outp(vga::attribute_port, 0x11);
  EXPECT_EQ(vga().palette(5), 0x05) << "the mode's default stays";
  EXPECT_EQ(vga().palette(6), 0x11);
  // The flip-flop is back at index here, so this byte selects entry 6 for the read port without
  // writing to it.
  outp(vga::attribute_port, vga::attr_palette_address_source | 6);
  EXPECT_EQ(inp(vga::attribute_read_port), 0x11);
  auto writes = seen.of("palette");
  // Entries 3, 4 and 6; the index 5 that was abandoned never received data and gives no report.
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes[2].a, 6);
  EXPECT_EQ(writes[2].b, 0x11);
}

TEST_F(VgaPorts, PixelColourGoesThroughPaletteThenDacAndPelMask) {
  inp(vga::input_status_1_port);
  outp(vga::attribute_port, 0x05);
  outp(vga::attribute_port, 0x2B);
  // Selects an index with the address source bit set, which gives the palette back to the display
  // after it was loaded.
  outp(vga::attribute_port, vga::attr_palette_address_source);
  outp(vga::dac_write_index_port, 0x2B);
  for (int v : {10, 20, 30}) outp(vga::dac_data_port, v);
  EXPECT_EQ(vga().dac_index_of(5), 0x2B);
  EXPECT_EQ(vga().colour_of(5).g, 20);
  outp(vga::pel_mask_port, 0x0F);
  // The pel mask is applied after the palette: 0x2B & 0x0F = 0x0B.
  EXPECT_EQ(vga().dac_index_of(5), 0x0B);
}

struct RetraceCase {
  uint8_t mode;
  double hz;
};

// The parameter is a video mode with the refresh rate expected of it.
class Retrace : public ::testing::TestWithParam<RetraceCase> {};

TEST_P(Retrace, StatusBitThreeFollowsTheFrameTimeline) {
  pc::machine().reset();
  REGS r{};
  r.h.al = GetParam().mode;
  int86(0x10, &r, &r);
  auto& clock = pc::machine().clock;
  EXPECT_DOUBLE_EQ(pc::machine().refresh_hz(), GetParam().hz);
  // Sample about every 10 us over ten frames (each read costs the processor
  // a little PC time too): count retrace starts and time.
  const uint64_t frame_us = static_cast<uint64_t>(1e6 / GetParam().hz);
  int starts = 0;
  uint64_t in_retrace_us = 0;
  // Taking the state before the loop keeps a retrace already under way from being counted as a
  // start.
  bool was = (inp(vga::input_status_1_port) & vga::status_vertical_retrace) != 0;
  const uint64_t start_us = clock.now_us();
  uint64_t last_us = start_us;
  while (clock.now_us() - start_us < 10 * frame_us) {
    clock.advance_us(10);
    int status = inp(vga::input_status_1_port);
    bool now = (status & vga::status_vertical_retrace) != 0;
    if (now) {
      // The whole step since the last sample counts as retrace if it ends in one, so each retrace
      // is measured to within about a sample step.
      in_retrace_us += clock.now_us() - last_us;
      EXPECT_TRUE(status & vga::status_display_disabled) << "the display is blanked during retrace";
    }
    last_us = clock.now_us();
    if (now && !was) ++starts;
    was = now;
  }
  // Ten frames hold about ten starts; one more or fewer depends on where in a frame the sampling
  // begins.
  EXPECT_GE(starts, 9);
  EXPECT_LE(starts, 11);
  // The average per frame over the ten frames; 1400 us is expected in all three modes, whatever
  // their refresh rate.
  EXPECT_NEAR(double(in_retrace_us) / 10, 1400.0, 100.0);
}

INSTANTIATE_TEST_SUITE_P(Modes, Retrace,
                         ::testing::Values(RetraceCase{0x12, 60.0}, RetraceCase{0x03, 70.0},
                                           RetraceCase{0x13, 70.0}),
                         [](const ::testing::TestParamInfo<RetraceCase>& info) {
                           // Names each case by its mode, so a failure shows which one it was.
                           return "mode_" + support::hex(info.param.mode);
                         });

}  // namespace
