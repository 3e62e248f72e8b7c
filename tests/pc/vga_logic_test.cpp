// The VGA's CPU window: map mask, latches, the logic functions, bit mask,
// set/reset, the write and read modes, and the bulk fill, each checked
// against a per-bit model of the hardware.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>

#include "pc/machine.h"
#include "pc/ports.h"
#include "pc/vga_registers.h"
#include "pc/video_memory.h"

namespace {

// The defaults describe a plain write: the CPU byte goes unchanged to all four planes. The tests
// fill the fields by position, so their order matters. In map_mask, set_reset and
// enable_set_reset, bit p stands for plane p.
struct LogicRegs {
  uint8_t write_mode = 0, function = 0, rotate = 0, bit_mask = 0xFF, map_mask = 0x0F;
  uint8_t set_reset = 0, enable_set_reset = 0;
};

// Leaves the memory mode alone, so addressing stays as the last mode set made it. The function
// shares a register with the rotate count and sits above it: function 3 with rotate 2 is written
// as 0x1A. Writing gc_mode whole also puts the read mode back to 0.
void program(const LogicRegs& r) {
  outp(vga::sequencer_index_port, vga::seq_map_mask);
  outp(vga::sequencer_data_port, r.map_mask);
  const uint8_t gc[][2] = {{vga::gc_set_reset, r.set_reset},
                           {vga::gc_enable_set_reset, r.enable_set_reset},
                           {vga::gc_data_rotate, static_cast<uint8_t>(r.rotate | (r.function << 3))},
                           {vga::gc_mode, r.write_mode},
                           {vga::gc_bit_mask, r.bit_mask}};
  for (const auto& reg : gc) {
    outp(vga::graphics_index_port, reg[0]);
    outp(vga::graphics_data_port, reg[1]);
  }
}

// Rotates right by 0 to 7; the cast drops what the left shift pushes past bit 7. For example, 0x5A
// by 3 is 0x0B | 0x40 = 0x4B.
uint8_t ror(uint8_t v, int n) { return n ? static_cast<uint8_t>((v >> n) | (v << (8 - n))) : v; }
int bit(uint32_t v, int b) { return (v >> b) & 1; }

// One CPU byte write, plane by plane and bit by bit, as the hardware's data
// path describes it.
std::array<uint8_t, 4> reference_write(std::array<uint8_t, 4> old, std::array<uint8_t, 4> latch,
                                       uint8_t value, const LogicRegs& r) {
  // Starting from the old bytes lets a plane outside the map mask keep its contents.
  std::array<uint8_t, 4> out = old;
  for (int p = 0; p < 4; ++p) {
    if (!bit(r.map_mask, p)) continue;
    // Write mode 1 copies the latches whole: the CPU byte, function and bit mask have no say, only
    // the map mask does.
    if (r.write_mode == 1) {
      out[p] = latch[p];
      continue;
    }
    uint8_t data = 0, mask = r.bit_mask;
    if (r.write_mode == 0)
      data = bit(r.enable_set_reset, p) ? (bit(r.set_reset, p) ? 0xFF : 0) : ror(value, r.rotate);
    else if (r.write_mode == 2)
      data = bit(value, p) ? 0xFF : 0;
    else {
      // Write mode 3 takes its colour from set/reset without asking the enable bits, and the
      // rotated CPU byte narrows the bit mask. With value 0x5A, rotate 3 and bit mask 0x0F, the
      // mask is 0x4B & 0x0F = 0x0B.
      data = bit(r.set_reset, p) ? 0xFF : 0;
      mask = ror(value, r.rotate) & r.bit_mask;
    }
    uint8_t result = 0;
    for (int b = 0; b < 8; ++b) {
      // A bit outside the mask comes from the latch, not from the old memory byte. That is why
      // programs read an address before a masked write to it.
      int d = bit(data, b), l = bit(latch[p], b), m = bit(mask, b), o = l;
      if (m) {
        switch (r.function) {
          case 0:
            o = d;
            break;
          case 1:
            o = d & l;
            break;
          case 2:
            o = d | l;
            break;
          default:
            o = d ^ l;
            break;
        }
      }
      result |= static_cast<uint8_t>(o << b);
    }
    out[p] = result;
  }
  return out;
}

// Plane 0 is the low byte, the order the planes_at, set_planes_at and latches values use: {0x55,
// 0x33, 0x0F, 0x00} becomes 0x000F3355.
uint32_t pack(std::array<uint8_t, 4> b) {
  return b[0] | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
// The inverse of pack.
std::array<uint8_t, 4> unpack(uint32_t v) {
  return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

// Each test starts from a reset machine in planar mode 0x12; the chained test switches mode
// itself.
class VgaLogic : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::machine().reset();
    int86_set_mode(0x12);
  }
  static void int86_set_mode(uint8_t mode) {
    // Zeroing the registers leaves AH at 0, which is the BIOS call that sets a video mode.
    REGS r{};
    r.h.al = mode;
    int86(0x10, &r, &r);
  }
  pc::Vga& vga() { return pc::machine().vga; }
  // Loads the latches with `latch` through a read of another address.
  void load_latches(uint32_t latch) {
    // 0x9000 lies away from the bytes the tests compare, so loading the latches does not disturb
    // them.
    vga().set_planes_at(0x9000, latch);
    (void)static_cast<uint8_t>(video_segment()[0x9000]);
  }
};

TEST_F(VgaLogic, EveryWriteMatchesThePerBitModel) {
  const uint8_t inputs[] = {0x00, 0xFF, 0xAA, 0xCC, 0xF0, 0x5A};
  const uint8_t bit_masks[] = {0xFF, 0x00, 0xAA, 0x0F, 0x81};
  const uint8_t map_masks[] = {0x0F, 0x01, 0x02, 0x04, 0x08, 0x05, 0x0A, 0x00};
  // The two mixed values give each plane a different latch byte, which would show up planes being
  // swapped.
  const uint32_t latches[] = {0x00000000, 0xFFFFFFFF, 0xCCAAF000, 0x0F3355FF};
  const uint32_t olds[] = {0x00000000, 0x12345678};
  struct SetReset {
    uint8_t sr, esr;
  };
  const SetReset set_resets[] = {{0, 0}, {0x0F, 0x0F}, {0x05, 0x0F}, {0x0A, 0x03}};
  int checked = 0;
  for (uint8_t mode = 0; mode < 4; ++mode)
    for (uint8_t function = 0; function < 4; ++function)
      for (uint8_t rotate : {0, 3})
        for (uint8_t bm : bit_masks)
          for (uint8_t mm : map_masks)
            for (SetReset s : set_resets) {
              LogicRegs r{mode, function, rotate, bm, mm, s.sr, s.esr};
              // The grid has 5120 settings, each tried with 4 latches, 2 old values and 6 inputs:
              // 245,760 writes in all.
              program(r);
              for (uint32_t latch : latches) {
                // Loaded once for the twelve writes that follow, so this also relies on neither a
                // write nor set_planes_at changing the latches.
                load_latches(latch);
                for (uint32_t old : olds)
                  for (uint8_t in : inputs) {
                    vga().set_planes_at(0x100, old);
                    video_segment()[0x100] = in;
                    uint32_t want = pack(reference_write(unpack(old), unpack(latch), in, r));
                    ASSERT_EQ(vga().planes_at(0x100), want)
                        << std::hex << "mode " << int(mode) << " function " << int(function) << " rotate "
                        << int(rotate) << " bit mask " << int(bm) << " map mask " << int(mm) << " sr "
                        << int(s.sr) << " esr " << int(s.esr) << " latch " << latch << " old " << old
                        << " in " << int(in);
                    ++checked;
                  }
              }
            }
  // Guards against a grid that has become empty and would pass without checking anything.
  EXPECT_GT(checked, 0);
}

TEST_F(VgaLogic, ReadLoadsAllFourLatchesAndReturnsTheReadMap) {
  // Each plane holds its own digit pair, so the byte read names the plane it came from: map 2
  // gives 0x11 * 3 = 0x33.
  vga().set_planes_at(0x20, 0x44332211);
  for (uint8_t map = 0; map < 4; ++map) {
    outp(vga::graphics_index_port, vga::gc_read_map);
    outp(vga::graphics_data_port, map);
    vga().set_planes_at(0x21, 0);  // latches must come from the read, not stay
    (void)static_cast<uint8_t>(video_segment()[0x21]);
    EXPECT_EQ(vga().latches(), 0u);
    EXPECT_EQ(static_cast<uint8_t>(video_segment()[0x20]), 0x11 * (map + 1));
    EXPECT_EQ(vga().latches(), 0x44332211u);
  }
}

TEST_F(VgaLogic, ReadModifyWriteKeepsUnmaskedPixels) {
  // The usual single-pixel write: bit mask one pixel, set/reset colour, a
  // read to load the latches, then any write.
  vga().set_planes_at(0x40, 0x0F0F0F0F);
  outpw(vga::graphics_index_port, 0x09 << 8 | vga::gc_set_reset);         // colour 9
  outpw(vga::graphics_index_port, 0x0F << 8 | vga::gc_enable_set_reset);  // all planes from set/reset
  outpw(vga::graphics_index_port, 0x80 << 8 | vga::gc_bit_mask);          // leftmost pixel
  // The compound assignment does the read that loads the latches, then the write. The value
  // written does not matter, since every plane takes its data from set/reset.
  video_segment()[0x40] |= 0;
  // Colour 9 has planes 0 and 3 set, so bit 7 turns 0x0F into 0x8F there. In planes 1 and 2 bit 7
  // is written as 0, and the other seven bits come back from the latches.
  EXPECT_EQ(vga().planes_at(0x40), 0x8F0F0F8Fu);
  EXPECT_EQ(vga().plane_byte(0, 0x40), 0x8F);
  EXPECT_EQ(vga().plane_byte(1, 0x40), 0x0F);
  EXPECT_EQ(vga().plane_byte(2, 0x40), 0x0F);
  EXPECT_EQ(vga().plane_byte(3, 0x40), 0x8F);
}

TEST_F(VgaLogic, ReadModeOneComparesColours) {
  // Pixels of colours 0..7 in one byte, plane 3 clear.
  vga().set_planes_at(0x60, pack({0x55, 0x33, 0x0F, 0x00}));
  // Despite its name, a set bit in dont_care makes that plane count in the comparison. With only
  // plane 0 compared against 1, the result is plane 0's own byte, 0x55.
  struct Case {
    uint8_t compare, dont_care, want;
  } cases[] = {
      {0x00, 0x0F, 0x80},                      // colour 0 is the leftmost pixel (bit 7)
      {0x07, 0x0F, 0x01},                      // colour 7 the rightmost
      {0x01, 0x01, 0x55},                      // only plane 0 matters
      {0x08, 0x0F, 0x00}, {0x00, 0x00, 0xFF},  // nothing matters: everything matches
  };
  outp(vga::graphics_index_port, vga::gc_mode);
  outp(vga::graphics_data_port, vga::gc_mode_read_compare);
  for (const Case& c : cases) {
    outpw(vga::graphics_index_port, static_cast<unsigned>(c.compare << 8 | vga::gc_colour_compare));
    outpw(vga::graphics_index_port, static_cast<unsigned>(c.dont_care << 8 | vga::gc_colour_dont_care));
    EXPECT_EQ(static_cast<uint8_t>(video_segment()[0x60]), c.want)
        << "compare " << int(c.compare) << " don't care " << int(c.dont_care);
  }
}

TEST_F(VgaLogic, FillEqualsRepeatedWrites) {
  std::mt19937 rng(7);
  const LogicRegs settings[] = {
      {0, 0, 0, 0xFF, 0x0F, 0, 0}, {0, 3, 0, 0x3C, 0x0B, 0, 0}, {0, 1, 2, 0xF0, 0x0F, 0x05, 0x0C},
      {1, 0, 0, 0xFF, 0x0F, 0, 0}, {2, 2, 0, 0x81, 0x07, 0, 0}, {3, 0, 1, 0xFF, 0x0F, 0x0A, 0},
  };
  for (const LogicRegs& r : settings) {
    // Longer than the 400 bytes written, so the last 112 show whether the fill stops where it
    // should.
    std::array<uint32_t, 512> start{};
    for (uint32_t& v : start) v = rng();
    uint32_t latch = rng();
    const uint16_t from = 0xFF00;  // runs over the end of the window
    // Run before both passes so they start from the same planes, registers and latches. The
    // latches come last, as some settings mix them into every byte.
    auto prepare = [&] {
      for (uint32_t i = 0; i < start.size(); ++i) vga().set_planes_at(uint16_t(from + i), start[i]);
      program(r);
      load_latches(latch);
    };
    prepare();
    // The cast wraps the address: 256 bytes reach 0xFFFF and the other 144 go on from 0.
    for (uint32_t i = 0; i < 400; ++i) video_segment()[uint16_t(from + i)] = 0xC3;
    std::array<uint32_t, 512> by_writes{};
    for (uint32_t i = 0; i < start.size(); ++i) by_writes[i] = vga().planes_at(uint16_t(from + i));
    prepare();
    // One call must wrap at the window's end just as the single writes did.
    video_segment().fill(from, 0xC3, 400);
    for (uint32_t i = 0; i < start.size(); ++i)
      ASSERT_EQ(vga().planes_at(uint16_t(from + i)), by_writes[i])
          << "write mode " << int(r.write_mode) << " at " << i;
  }
}

TEST_F(VgaLogic, ChainedModeAddressesOnePlanePerByte) {
  int86_set_mode(0x13);
  for (uint16_t o = 0; o < 8; ++o) video_segment()[o] = uint8_t(0x10 + o);
  for (uint16_t o = 0; o < 8; ++o) {
    // The low two bits of the offset pick the plane and the rest the address in it: offset 6 is
    // plane 2, address 1, holding 0x16.
    EXPECT_EQ(vga().plane_byte(o & 3, o >> 2), 0x10 + o);
    EXPECT_EQ(static_cast<uint8_t>(video_segment()[o]), 0x10 + o);
  }
  video_segment().fill(0x100, 7, 4);
  // Offsets 0x100 to 0x103 are the four planes of address 0x40.
  EXPECT_EQ(vga().planes_at(0x40), 0x07070707u);
}

TEST_F(VgaLogic, EveryChangeIsCounted) {
  uint64_t before = vga().change_count();
  video_segment()[5] = 1;
  EXPECT_GT(vga().change_count(), before);
  before = vga().change_count();
  (void)static_cast<uint8_t>(video_segment()[5]);
  EXPECT_EQ(vga().change_count(), before) << "a read changes nothing on the screen";
  outp(vga::dac_write_index_port, 3);
  // Three bytes, because a DAC register changes only when its third component arrives.
  for (int i = 0; i < 3; ++i) outp(vga::dac_data_port, 9);
  EXPECT_GT(vga().change_count(), before);
  before = vga().change_count();
  // The status read makes the next attribute byte an index, so 2 selects the palette entry and 9
  // is its value.
  inp(vga::input_status_1_port);
  outp(vga::attribute_port, 2);
  outp(vga::attribute_port, 9);
  EXPECT_GT(vga().change_count(), before);
}

}  // namespace
