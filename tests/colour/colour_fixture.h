// A clean PC in a chosen video mode for the colour tests, with every
// palette and DAC write the code under test makes recorded in order.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "pc/machine.h"

namespace colour_test {

struct Write {
  enum Kind { palette, dac } kind;
  int reg, a, b, c;  // palette: value in a; dac: red, green, blue
  bool operator==(const Write&) const = default;
};

class WriteRecorder : public pc::MachineObserver {
 public:
  void palette_written(int reg, int value) override { writes.push_back({Write::palette, reg, value, 0, 0}); }
  void dac_written(int reg, int r, int g, int b) override { writes.push_back({Write::dac, reg, r, g, b}); }
  std::vector<Write> dac_writes() const {
    std::vector<Write> out;
    for (const Write& w : writes)
      if (w.kind == Write::dac) out.push_back(w);
    return out;
  }
  std::vector<Write> writes;
};

// Everything a colour call could change: the sixteen palette registers and
// all 256 DAC registers.
struct ColourState {
  std::array<uint8_t, 16> palette{};
  std::array<pc::Rgb6, 256> dac{};
  static ColourState take() {
    ColourState s;
    const pc::Vga& vga = pc::machine().vga;
    for (int i = 0; i < 16; ++i) s.palette[i] = vga.palette(i);
    for (int i = 0; i < 256; ++i) s.dac[i] = vga.dac(i);
    return s;
  }
  bool operator==(const ColourState& o) const {
    if (palette != o.palette) return false;
    for (int i = 0; i < 256; ++i)
      if (dac[i].r != o.dac[i].r || dac[i].g != o.dac[i].g || dac[i].b != o.dac[i].b) return false;
    return true;
  }
};

inline void bios_set_mode(int mode) {
  REGS regs{};
  regs.h.ah = 0x00;
  regs.h.al = static_cast<uint8_t>(mode);
  int86(0x10, &regs, &regs);
}

class ColourFixture : public ::testing::Test {
 protected:
  void SetUp() override { start_in_mode(18); }
  void TearDown() override { pc::machine().observers.clear(); }
  void start_in_mode(int mode) {
    pc::machine().reset();
    bios_set_mode(mode);
    recorder.writes.clear();
    pc::machine().observers.attach(&recorder);
  }
  WriteRecorder recorder;
};

}  // namespace colour_test
