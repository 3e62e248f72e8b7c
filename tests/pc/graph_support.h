// What the graphics, font and renderer tests share: a clean PC in mode 12h
// and pixel access to the planes, plus a plain pixel model of the screen to
// compare whole screens against.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pc/graph.h"
#include "pc/machine.h"
#include "tests/support/planar_screen.h"

namespace graph_test {

constexpr int width = 640, height = 480;

// The colour value of a pixel in the 640x480 planar mode, from the planes,
// and the screen as one colour value per pixel.
using support::pixel;
using support::Screen;
using support::screen;

inline void set(Screen& s, int x, int y, int v) {
  if (x >= 0 && y >= 0 && x < width && y < height) s[size_t(y) * width + x] = static_cast<uint8_t>(v);
}

// Puts a model screen straight into the planes (test set-up only).
inline void load(const Screen& s) {
  pc::Vga& vga = pc::machine().vga;
  for (int offset = 0; offset < 80 * height; ++offset) {
    uint32_t packed = 0;
    for (int i = 0; i < 8; ++i) {
      const int v = s[size_t(offset) * 8 + i];
      for (int p = 0; p < 4; ++p)
        if (v >> p & 1) packed |= (0x80u >> i) << (8 * p);
    }
    vga.set_planes_at(static_cast<uint16_t>(offset), packed);
  }
}

// A screen of every colour in an irregular pattern.
inline Screen pattern(unsigned seed) {
  Screen s(size_t(width) * height);
  uint32_t state = seed * 2654435761u + 1;
  for (auto& v : s) {
    state = state * 1664525u + 1013904223u;
    v = static_cast<uint8_t>(state >> 28);
  }
  return s;
}

// The first place two screens differ, for a readable failure.
inline ::testing::AssertionResult same_screen(const Screen& expected, const Screen& actual) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const size_t i = size_t(y) * width + x;
      if (expected[i] != actual[i])
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << int(actual[i])
                                             << ", expected " << int(expected[i]);
    }
  return ::testing::AssertionSuccess();
}

// Video memory past the visible 640x480 screen holds nothing.
inline ::testing::AssertionResult nothing_past_screen() {
  const pc::Vga& vga = pc::machine().vga;
  for (uint32_t offset = 80 * height; offset < pc::Vga::plane_bytes; ++offset)
    if (vga.planes_at(static_cast<uint16_t>(offset)) != 0)
      return ::testing::AssertionFailure() << "video memory written at offset " << offset;
  return ::testing::AssertionSuccess();
}

class Mode18 : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::machine().reset();
    ASSERT_TRUE(pc::machine().font_error().empty()) << pc::machine().font_error();
    ASSERT_EQ(gr_setvideomode(18), 30);
  }
};

}  // namespace graph_test
