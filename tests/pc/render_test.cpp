// The screen renderer: the 6-to-8-bit DAC table, pixels through their
// palette register to the DAC in the planar modes, chain-4 addressing in
// the 256-colour mode, and the text screen drawn in the font.
#include <gtest/gtest.h>

#include <cmath>

#include "pc/dos_regs.h"
#include "pc/graph.h"
#include "pc/machine.h"
#include "pc/screen_render.h"
#include "pc/video_memory.h"
#include "tests/pc/graph_support.h"
#include "tests/support/video_bios.h"

namespace {

using support::point_palette_register;
using support::set_dac;

// Works out the expected colour in floating point, apart from the renderer's own table, and packs
// it with red in the highest of the three bytes: rgb8(63, 0, 63) is FF00FFh.
uint32_t rgb8(int r6, int g6, int b6) {
  auto c = [](int v) { return static_cast<uint32_t>(std::lround(v * 255.0 / 63.0)); };
  return c(r6) << 16 | c(g6) << 8 | c(b6);
}

// There is no range check, so the tests assert the picture's size or stay well inside it.
uint32_t at(const pc::Picture& p, int x, int y) { return p.rgb[size_t(y) * p.width + x]; }

TEST(RenderDac, EverySixBitValueBecomesTheNearestEightBitOne) {
  for (int v = 0; v < 64; ++v) {
    // For v = 1 the exact value is 4.05, which becomes 4. Turned back, 4 is 0.988, well within
    // half an 8-bit step, about 0.124 in 6-bit units. The tiny extra allowance below absorbs
    // floating-point error.
    const int eight = pc::dac_to_8bit(static_cast<uint8_t>(v));
    EXPECT_EQ(eight, std::lround(v * 255.0 / 63.0)) << v;
    // No other 8-bit value is nearer to the 6-bit one.
    EXPECT_LE(std::abs(eight * 63.0 / 255.0 - v), 0.5 * 63.0 / 255.0 + 1e-12) << v;
    // Strictly rising values mean no two DAC levels merge into one. Zero is left out because it
    // has no level below it.
    if (v > 0) {
      EXPECT_GT(eight, pc::dac_to_8bit(static_cast<uint8_t>(v - 1))) << v;
    }
  }
  EXPECT_EQ(pc::dac_to_8bit(0), 0);
  EXPECT_EQ(pc::dac_to_8bit(63), 255);
  EXPECT_EQ(pc::dac_to_8bit(42), 170);
  EXPECT_EQ(pc::dac_to_8bit(21), 85);
}

using RenderPlanar = graph_test::Mode18;

TEST_F(RenderPlanar, EachColourValueGoesThroughItsPaletteRegisterToTheDac) {
  // Distinct DAC registers for every colour value, reached through palette
  // registers that do not map value v to DAC v.
  for (int v = 0; v < 16; ++v) {
    // The order is reversed, value 0 going to DAC 3Fh and value 15 to 30h, so a renderer that
    // skipped the palette registers would show wrong colours.
    point_palette_register(v, 0x30 + (15 - v));
    // All three parts stay within 0 to 63, and red alone already tells the 16 values apart. Value
    // 6 gets 24, 39 and 66 % 64 = 2.
    set_dac(0x30 + (15 - v), v * 4, 63 - v * 4, (v * 11) % 64);
  }
  for (int v = 0; v < 16; ++v) {
    gr_setcolor(static_cast<short>(v));
    // v * 40 falls on a byte boundary, so v % 8 makes the left edges start at every bit of a byte.
    // Value 3 covers columns 123 to 157.
    gr_rectangle(GR_FILL, static_cast<short>(v * 40 + v % 8), 100, static_cast<short>(v * 40 + 37), 140);
  }
  pc::Picture picture;
  pc::render_screen(pc::machine(), picture);
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 480);
  ASSERT_EQ(picture.rgb.size(), size_t(640) * 480);
  for (int v = 0; v < 16; ++v) {
    const uint32_t want = rgb8(v * 4, 63 - v * 4, (v * 11) % 64);
    // Opposite corners are checked, as both belong to the filled rectangle.
    EXPECT_EQ(at(picture, v * 40 + v % 8, 100), want) << v;
    EXPECT_EQ(at(picture, v * 40 + 37, 140), want) << v;
  }
  // Every pixel of the picture is the colour of its plane value.
  const graph_test::Screen s = graph_test::screen();
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      // The expected colour comes from the planes, not from the rectangles, so the background of
      // value 0 is covered as well.
      const int v = s[size_t(y) * 640 + x];
      ASSERT_EQ(at(picture, x, y), rgb8(v * 4, 63 - v * 4, (v * 11) % 64)) << x << "," << y;
    }
}

TEST_F(RenderPlanar, APaletteChangeShowsInTheNextFrame) {
  gr_setcolor(6);
  gr_rectangle(GR_FILL, 0, 0, 9, 9);
  pc::Picture picture;
  pc::render_screen(pc::machine(), picture);
  // Copied before the DAC register is rewritten, since the first frame has to match the old
  // colour.
  const pc::Rgb6 brown = pc::machine().vga.dac(0x14);
  EXPECT_EQ(at(picture, 5, 5), rgb8(brown.r, brown.g, brown.b));
  set_dac(0x14, 63, 0, 63);
  // Nothing is drawn between the two frames, so the new colour can only come from the DAC being
  // read again.
  pc::render_screen(pc::machine(), picture);
  EXPECT_EQ(at(picture, 5, 5), 0xFF00FFu);
  EXPECT_EQ(at(picture, 10, 5), 0x000000u);
}

TEST(RenderModes, Mode10hIs640By350FromThePlanes) {
  pc::machine().reset();
  // 350 lines hold 21 whole text rows of 16 lines, with 14 lines left over.
  ASSERT_EQ(gr_setvideomode(0x10), 21);
  gr_setcolor(15);
  // The line lies on the very last row, so a picture cut short or shifted by a row would miss it.
  gr_moveto(0, 349);
  gr_lineto(639, 349);
  pc::Picture picture;
  pc::render_screen(pc::machine(), picture);
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 350);
  ASSERT_EQ(picture.rgb.size(), size_t(640) * 350);
  EXPECT_EQ(at(picture, 0, 349), 0xFFFFFFu);
  EXPECT_EQ(at(picture, 639, 349), 0xFFFFFFu);
  EXPECT_EQ(at(picture, 639, 348), 0x000000u);
}

TEST(RenderModes, Mode13hReadsChainFourMemory) {
  pc::machine().reset();
  ASSERT_EQ(gr_setvideomode(0x13), 12);
  set_dac(200, 1, 2, 3);
  set_dac(7, 60, 30, 0);
  struct Pixel {
    int offset;
    uint8_t value;
  } pixels[] = {{0, 200}, {1, 7}, {2, 200}, {3, 7}, {321, 200}, {63999, 7}, {64000 - 320, 200}};
  // The offsets include the corners of the last row: 63680 is (0, 199) and 63999 is (319, 199).
  for (const Pixel& p : pixels) video_segment()[static_cast<uint16_t>(p.offset)] = p.value;
  // Chain-4 put byte o into plane o & 3 at address o >> 2.
  EXPECT_EQ(pc::machine().vga.plane_byte(1, 0), 7);
  // Offset 321 is pixel (1, 1): 321 & 3 is plane 1 and 321 >> 2 is address 80.
  EXPECT_EQ(pc::machine().vga.plane_byte(1, 80), 200);
  pc::Picture picture;
  pc::render_screen(pc::machine(), picture);
  ASSERT_EQ(picture.width, 320);
  ASSERT_EQ(picture.height, 200);
  for (const Pixel& p : pixels) {
    const uint32_t want = p.value == 200 ? rgb8(1, 2, 3) : rgb8(60, 30, 0);
    EXPECT_EQ(at(picture, p.offset % 320, p.offset / 320), want) << p.offset;
  }
  // Offset 4 was never written. It shares plane 0 with offset 0 but lies at the next address, so
  // it must still show DAC register 0.
  const pc::Rgb6 zero = pc::machine().vga.dac(0);
  EXPECT_EQ(at(picture, 4, 0), rgb8(zero.r, zero.g, zero.b));
}

TEST(RenderModes, TheTextModeIsTheTextScreenInTheFontThroughRegistersSevenAndZero) {
  pc::machine().reset();
  // The teletype function prints 18h as a glyph instead of acting on it, so both bytes land in
  // cells of the first row.
  for (const char c : std::string("A\x18")) {
    REGS r{};
    r.h.ah = 0x0E;
    r.h.al = static_cast<uint8_t>(c);
    int86(0x10, &r, &r);
  }
  // Light grey is palette register 7; send it and register 0 to DAC
  // registers of our choosing.
  point_palette_register(7, 0x21);
  set_dac(0x21, 50, 40, 30);
  point_palette_register(0, 0x22);
  set_dac(0x22, 1, 0, 9);
  pc::Picture picture;
  pc::render_screen(pc::machine(), picture);
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 400);
  const pc::Font& font = pc::machine().font;
  const uint32_t ink = rgb8(50, 40, 30), paper = rgb8(1, 0, 9);
  // The third column was not written, so a blank cell is compared too.
  for (int col = 0; col < 3; ++col) {
    const uint8_t c = pc::machine().text.char_at(0, col);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x)
        EXPECT_EQ(at(picture, col * 8 + x, y), (font.row(c, y) & (0x80 >> x)) ? ink : paper)
            << col << ": " << x << "," << y;
  }
  // The far corner, in a cell no character reached, is painted in the colour of register 0.
  EXPECT_EQ(at(picture, 639, 399), paper);
}

}  // namespace
