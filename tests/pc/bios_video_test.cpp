// The video BIOS: mode set and query, the screen kept or cleared, the
// defaults each mode loads, the cursor, the palette and DAC functions, and
// an EGA that lacks the VGA's modes and DAC.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "machine_test_support.h"
#include "pc/machine.h"
#include "pc/ports.h"
#include "pc/vga_registers.h"
#include "pc/video_memory.h"

namespace {

using pc_test::call;
using pc_test::current_mode;
using pc_test::RecordingObserver;

// Drives int 10h on the shared machine. GoogleTest builds a new fixture for each test, so seen and
// host start with empty records.
class VideoBios : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  // The recorder and host are connected after the machine's reset, so nothing that SetUp's reset
  // does itself shows up in seen. A test that needs another adapter calls this again with its own
  // options.
  void reset(const pc::MachineOptions& o = {}) {
    pc::machine().reset(o);
    pc::machine().observers.attach(&seen);
    pc::machine().host = &host;
  }
  pc::Vga& vga() { return pc::machine().vga; }
  RecordingObserver seen;
  pc_test::CountingHost host;
};

// Function 0Fh answers with the mode in AL, the text columns in AH and the active page in BH.
TEST_F(VideoBios, ResetLeavesTextModeThree) {
  REGS r = call(0x10, 0x0F00);
  EXPECT_EQ(r.h.al, 3);
  EXPECT_EQ(r.h.ah, 80);
  EXPECT_EQ(r.h.bh, 0);
}

struct ModeCase {
  uint8_t mode, columns;
};

TEST_F(VideoBios, SetModeIsReportedBackWithItsColumns) {
  // 92h is mode 12h with bit 7 set, the request to keep the screen contents.
  const ModeCase cases[] = {{0x12, 80}, {0x13, 40}, {0x10, 80}, {0x03, 80}, {0x0D, 40}, {0x92, 80}};
  for (const ModeCase& c : cases) {
    call(0x10, c.mode);
    REGS r = call(0x10, 0x0F00);
    EXPECT_EQ(r.h.al, c.mode) << "bit 7 comes back as it was set";
    EXPECT_EQ(r.h.ah, c.columns) << std::hex << int(c.mode);
    // The BIOS keeps the mode number without bit 7: after 92h the query above answers 92h while
    // this field holds 12h.
    EXPECT_EQ(pc::machine().video_bios.mode, c.mode & 0x7F);
  }
  auto modes = seen.of("mode");
  // One event per mode set. The last case asked for 92h, yet the observer and the host are both
  // told 12h.
  ASSERT_EQ(modes.size(), std::size(cases));
  EXPECT_EQ(modes.back().a, 0x12);
  EXPECT_EQ(host.modes.back(), 0x12);
}

TEST_F(VideoBios, HighByteOfAxIsTheFunctionNotPartOfTheMode) {
  call(0x10, 0x0012);
  EXPECT_EQ(current_mode(), 0x12);
}

TEST_F(VideoBios, UnknownModeChangesNothing) {
  call(0x10, 0x12);
  video_segment()[10] = 0x77;
  call(0x10, 0x1000, 0x2A05);  // palette register 5 = 2Ah
  // Counted after the legitimate palette write, so an event of whatever kind from the refused mode
  // makes the last check fail.
  size_t reported = seen.events.size();
  call(0x10, 0x55);
  EXPECT_EQ(current_mode(), 0x12);
  EXPECT_EQ(vga().plane_byte(0, 10), 0x77);
  EXPECT_EQ(vga().palette(5), 0x2A);
  EXPECT_EQ(seen.events.size(), reported);
}

TEST_F(VideoBios, ModeSetClearsTheScreenUnlessBitSevenIsSet) {
  struct Case {
    uint8_t mode;
    bool kept;
  } cases[] = {{0x12, false}, {0x92, true}, {0x03, false}, {0x83, true}, {0x13, false}};
  for (const Case& c : cases) {
    // Written afresh for each case, because the case before may have cleared it. Each 32-bit value
    // holds one byte from each of the four planes.
    vga().set_planes_at(0x1234, 0xDEADBEEF);
    // The last offset of a 64K plane, far beyond the 38,400 bytes that mode 12h displays: clearing
    // has to cover more than the visible part.
    vga().set_planes_at(0xFFFF, 0x01020304);
    pc::machine().text.write("hello", 5);
    call(0x10, c.mode);
    EXPECT_EQ(vga().planes_at(0x1234), c.kept ? 0xDEADBEEFu : 0u) << std::hex << int(c.mode);
    EXPECT_EQ(vga().planes_at(0xFFFF), c.kept ? 0x01020304u : 0u) << std::hex << int(c.mode);
    EXPECT_EQ(pc::machine().text.char_at(0, 0), c.kept ? 'h' : ' ') << std::hex << int(c.mode);
  }
}

TEST_F(VideoBios, SixteenColourModesLoadTheEgaPaletteAndColours) {
  // Register 6 holds 14h rather than 6, and registers 8 to 15 hold 38h to 3Fh. The DAC table is
  // therefore checked at those indexes: colour 6 goes to DAC 14h, which is 42, 21, 0.
  const std::array<uint8_t, 16> palette{0,    1,    2,    3,    4,    5,    0x14, 7,
                                        0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  struct Dac {
    int index;
    uint8_t r, g, b;
  } dacs[] = {{0, 0, 0, 0},       {1, 0, 0, 42},     {2, 0, 42, 0},      {4, 42, 0, 0},
              {7, 42, 42, 42},    {0x14, 42, 21, 0}, {0x38, 21, 21, 21}, {0x3E, 63, 63, 21},
              {0x3F, 63, 63, 63}, {0x09, 0, 0, 63},  {64, 0, 0, 0},      {255, 0, 0, 0}};
  for (uint8_t mode : {0x03, 0x12, 0x10}) {
    // Mode 13h loads a different palette (register 6 holds 6) and different DAC colours, so the
    // checks pass only if the second mode set loads its own.
    call(0x10, 0x13);  // something else first
    call(0x10, mode);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(vga().palette(i), palette[i]) << "mode " << int(mode);
    for (const Dac& d : dacs) {
      pc::Rgb6 c = vga().dac(d.index);
      EXPECT_EQ(c.r, d.r) << "mode " << int(mode) << " DAC " << d.index;
      EXPECT_EQ(c.g, d.g) << "mode " << int(mode) << " DAC " << d.index;
      EXPECT_EQ(c.b, d.b) << "mode " << int(mode) << " DAC " << d.index;
    }
  }
  // Colour 6 on the screen is brown, colour 15 white.
  EXPECT_EQ(vga().colour_of(6).g, 21);
  EXPECT_EQ(vga().colour_of(15).b, 63);
}

TEST_F(VideoBios, ModeThirteenLoadsTheDefault256ColourTable) {
  call(0x10, 0x13);
  // With each palette register holding its own number, colours 0 to 15 select DAC registers 0 to
  // 15 directly.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(vga().palette(i), i);
  struct Dac {
    int index;
    uint8_t r, g, b;
  } dacs[] = {{0, 0, 0, 0},     {1, 0, 0, 42},    {6, 42, 21, 0},  {7, 42, 42, 42}, {8, 21, 21, 21},
              {14, 63, 63, 21}, {15, 63, 63, 63}, {16, 0, 0, 0},   {17, 5, 5, 5},   {23, 24, 24, 24},
              {31, 63, 63, 63}, {32, 0, 0, 63},   {34, 32, 0, 63}, {36, 63, 0, 63}, {40, 63, 0, 0},
              {44, 63, 63, 0},  {48, 0, 63, 0},   {52, 0, 63, 63}, {55, 0, 16, 63}, {248, 0, 0, 0},
              {255, 0, 0, 0}};
  for (const Dac& d : dacs) {
    pc::Rgb6 c = vga().dac(d.index);
    EXPECT_EQ(c.r, d.r) << "DAC " << d.index;
    EXPECT_EQ(c.g, d.g) << "DAC " << d.index;
    EXPECT_EQ(c.b, d.b) << "DAC " << d.index;
  }
  // Each of the nine cycles starts at its own blue, dimmer or paler.
  const int starts[] = {32, 56, 80, 104, 128, 152, 176, 200, 224};
  // Nine cycles of 24 registers from 32 on: 32 + 9 * 24 = 248, the first of the black registers at
  // the end.
  for (int s : starts) {
    pc::Rgb6 c = vga().dac(s);
    EXPECT_GT(c.b, c.r) << s;
    EXPECT_EQ(c.r, c.g) << s;
  }
  EXPECT_EQ(vga().dac(104).b, 28);
  EXPECT_EQ(vga().dac(176).b, 16);
  // The last register of the ninth cycle still has a colour, so the black tail must not begin
  // before 248.
  EXPECT_GT(vga().dac(247).r + vga().dac(247).g + vga().dac(247).b, 0);
}

TEST_F(VideoBios, LoadingDefaultsIsNotReportedAsProgramWrites) {
  call(0x10, 0x12);
  EXPECT_TRUE(seen.of("palette").empty());
  EXPECT_TRUE(seen.of("dac").empty());
  call(0x10, 0x1000, 0x0909);
  // BX is the DAC register, DH red, CH green and CL blue: 1, 2, 3, which the event carries in that
  // order as b, c and d.
  call(0x10, 0x1010, 9, 0x0203, 0x0100);
  ASSERT_EQ(seen.of("palette").size(), 1u);
  ASSERT_EQ(seen.of("dac").size(), 1u);
  EXPECT_EQ(seen.of("dac")[0].b, 1);
  EXPECT_EQ(seen.of("dac")[0].c, 2);
  EXPECT_EQ(seen.of("dac")[0].d, 3);
}

TEST_F(VideoBios, PixelColourReachesTheScreenThroughPaletteAndDac) {
  call(0x10, 0x12);
  // Draw colour 5 as the leftmost pixel of byte 0 through set/reset.
  outpw(vga::graphics_index_port, 0x05 << 8 | vga::gc_set_reset);
  outpw(vga::graphics_index_port, 0x0F << 8 | vga::gc_enable_set_reset);
  outpw(vga::graphics_index_port, 0x80 << 8 | vga::gc_bit_mask);
  // The read fills the latches and the write triggers the drawing. With set/reset enabled on all
  // four planes the data written is ignored, and the bit mask lets only bit 7 change.
  video_segment()[0] |= 0;
  int value = 0;
  // Gathers bit 7 of each plane, plane 0 lowest. Planes 0 and 2 are set, giving 1 + 4 = 5.
  for (int p = 0; p < 4; ++p) value |= ((vga().plane_byte(p, 0) >> 7) & 1) << p;
  ASSERT_EQ(value, 5);
  call(0x10, 0x1000, 0x0C05);              // palette register 5 -> DAC register 12
  call(0x10, 0x1010, 12, 0x1718, 0x1600);  // DAC 12: DH red, CH green, CL blue
  pc::Rgb6 c = vga().colour_of(value);
  EXPECT_EQ(c.r, 0x16);
  EXPECT_EQ(c.g, 0x17);
  EXPECT_EQ(c.b, 0x18);
  REGS r = call(0x10, 0x1007, 5);
  EXPECT_EQ(r.h.bh, 0x0C);
}

TEST_F(VideoBios, DacBlockReadsTheTableAtEsDx) {
  call(0x10, 0x12);
  const uint8_t table[9] = {1, 2, 3, 4, 5, 6, 70, 8, 9};
  REGS r{};
  SREGS s{};
  uint16_t seg = 0, off = 0;
  far_address(table, &seg, &off);
  r.x.ax = 0x1012;
  r.x.bx = 20;
  r.x.cx = 2;  // only two of the three triples
  // Starting at the second triple shows that DX is honoured: register 20 gets 4, 5, 6 and register
  // 21 gets 70, 8, 9.
  r.x.dx = static_cast<uint16_t>(off + 3);
  s.es = seg;
  // Read before the call, to show that a count of 2 leaves register 22 alone.
  const pc::Rgb6 third = vga().dac(22);
  int86x(0x10, &r, &r, &s);
  EXPECT_EQ(vga().dac(20).r, 4);
  // DAC values have six bits, so 70 is stored as 6.
  EXPECT_EQ(vga().dac(21).r, 70 & 63);
  EXPECT_EQ(vga().dac(22).r, third.r);
  EXPECT_EQ(seen.of("dac").size(), 2u);
  // A count past the 256 registers stops after one round of them.
  std::vector<uint8_t> big(3 * 256 + 16, 0x21);
  // The tail differs from the rest, so if loading wrapped round to register 0 it would leave 05h
  // there instead of 21h.
  for (size_t i = 3 * 256; i < big.size(); ++i) big[i] = 0x05;
  far_address(big.data(), &seg, &off);
  r.x.ax = 0x1012;
  r.x.bx = 0;
  r.x.cx = 0xFFFF;
  r.x.dx = off;
  s.es = seg;
  int86x(0x10, &r, &r, &s);
  EXPECT_EQ(vga().dac(0).r, 0x21) << "the bytes after the 256th triple are not used";
  EXPECT_EQ(vga().dac(255).b, 0x21);
  const size_t reported = seen.of("dac").size();
  // A segment nobody handed out is ignored, not followed.
  s.es = 0x0042;
  r.x.ax = 0x1012;
  r.x.cx = 1;
  int86x(0x10, &r, &r, &s);
  // Comparing the count of DAC events shows that no register was written from the unknown segment.
  EXPECT_EQ(seen.of("dac").size(), reported);
}

TEST_F(VideoBios, CursorIsSetAndReadBack) {
  call(0x10, 0x0200, 0, 0, 0x050A);
  REGS r = call(0x10, 0x0300);
  EXPECT_EQ(r.h.dh, 5);
  EXPECT_EQ(r.h.dl, 10);
  EXPECT_EQ(r.x.cx, 0x0607);
  ASSERT_EQ(host.cursors.size(), 1u);
  EXPECT_EQ(host.cursors[0], std::make_pair(5, 10));
  // 3163h asks for row 49, column 99, which is held to the last row and column, 24 and 79.
  call(0x10, 0x0200, 0, 0, 0x3163);  // off the screen: kept on it
  r = call(0x10, 0x0300);
  EXPECT_EQ(r.h.dh, 24);
  EXPECT_EQ(r.h.dl, 79);
  pc::machine().text.write("ab", 2);
  // The "a" fills column 79 and the "b" wraps to column 0 of the next line, leaving the cursor in
  // column 1.
  EXPECT_EQ(call(0x10, 0x0300).h.dl, 1) << "console output moves the cursor";
}

TEST_F(VideoBios, EgaRefusesTheVgaModesAndDac) {
  pc::MachineOptions o;
  o.adapter = pc::Adapter::ega;
  reset(o);
  // 92h is here too, because bit 7 must not get a VGA mode past the check. After each refusal the
  // machine is still in text mode 3.
  for (uint8_t mode : {0x12, 0x13, 0x92}) {
    call(0x10, mode);
    EXPECT_EQ(current_mode(), 3) << int(mode);
  }
  EXPECT_TRUE(seen.of("mode").empty());
  call(0x10, 0x10);
  EXPECT_EQ(current_mode(), 0x10);
  pc::Rgb6 before = vga().dac(7);
  call(0x10, 0x1010, 7, 0x0101, 0x0100);
  EXPECT_EQ(vga().dac(7).r, before.r);
  // Reading a palette register back is refused as well: on a VGA, BH would return the contents of
  // register 2.
  REGS r = call(0x10, 0x1007, 0xEE02);  // BH comes back as it went in
  EXPECT_EQ(r.h.bh, 0xEE);
  call(0x10, 0x1000, 0x3F02);  // the palette registers still work
  EXPECT_EQ(vga().palette(2), 0x3F);
}

}  // namespace
