// The VGA's string moves take fast paths, a plane at a time, for plain
// writes (write mode 0, no rotation, no set/reset on an enabled plane) and
// without a call for short runs into one plane. Each is checked here
// against byte-by-byte reads and writes, the exact path that the per-bit
// model checks, over write mode x function x rotate x bit mask x map mask
// x set/reset x latch, at lengths of the short runs, of the sixteen-byte
// steps and their tails, within the window and across its end: the screen
// and the latches must come out the same. Two moves in a row check that
// the latches a short run leaves reach whatever comes next.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "pc/dos_regs.h"
#include "pc/machine.h"
#include "pc/ports.h"
#include "pc/vga_registers.h"
#include "pc/video_memory.h"

namespace {

struct Regs {
  uint8_t write_mode = 0, function = 0, rotate = 0, bit_mask = 0xFF, map_mask = 0x0F;
  uint8_t set_reset = 0, enable_set_reset = 0;
  bool chained = false;
};

std::string describe(const Regs& r) {
  std::ostringstream o;
  o << std::hex << "write mode " << int(r.write_mode) << " function " << int(r.function) << " rotate "
    << int(r.rotate) << " bit mask " << int(r.bit_mask) << " map mask " << int(r.map_mask) << " sr "
    << int(r.set_reset) << " esr " << int(r.enable_set_reset) << (r.chained ? " chained" : "");
  return o.str();
}

void program(const Regs& r) {
  outp(vga::sequencer_index_port, vga::seq_memory_mode);
  outp(vga::sequencer_data_port, r.chained ? 0x0E : 0x06);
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

enum class Move { copy, fill, copy_after_reads, fill_after_reads };
const char* name(Move m) {
  switch (m) {
    case Move::copy:
      return "copy";
    case Move::fill:
      return "fill";
    case Move::copy_after_reads:
      return "copy after reads";
    default:
      return "fill after reads";
  }
}

constexpr uint8_t fill_value = 0xC3;

// The move as the program asks for it.
void bulk(Move m, uint16_t at, const uint8_t* from, uint32_t n) {
  const VideoSegment video = video_segment();
  switch (m) {
    case Move::copy:
      video.copy(at, from, n);
      break;
    case Move::fill:
      video.fill(at, fill_value, n);
      break;
    case Move::copy_after_reads:
      video.copy_after_reads(at, from, n);
      break;
    default:
      video.fill_after_reads(at, fill_value, n);
      break;
  }
}

// The same move one byte at a time.
void bytewise(Move m, uint16_t at, const uint8_t* from, uint32_t n) {
  const VideoSegment video = video_segment();
  for (uint32_t i = 0; i < n; ++i) {
    VideoByte b = video[static_cast<uint16_t>(at + i)];
    if (m == Move::copy_after_reads || m == Move::fill_after_reads) (void)static_cast<uint8_t>(b);
    b = (m == Move::copy || m == Move::copy_after_reads) ? from[i] : fill_value;
  }
}

// The first index where two looks differ (the last is the latches), or -1.
int first_difference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) return static_cast<int>(i);
  return a.size() == b.size() ? -1 : static_cast<int>(std::min(a.size(), b.size()));
}

class VgaFastPaths : public ::testing::Test {
 protected:
  // Where a move starts: at the start of the window, inside it, and so
  // close to its end that the longer moves run over it.
  static constexpr uint16_t starts[] = {0x0000, 0x1233, 0xFFF0};
  static constexpr uint32_t lengths[] = {1, 5, 32, 33, 100};
  static constexpr uint32_t area = 256;  // bytes looked at from a start

  void SetUp() override {
    pc::machine().reset();
    REGS r{};
    r.h.al = 0x12;
    int86(0x10, &r, &r);
    std::mt19937 rng(11);
    for (uint32_t& v : screen_) v = rng();
    for (uint8_t& b : source_) b = static_cast<uint8_t>(rng());
  }
  pc::Vga& vga() { return pc::machine().vga; }

  // The areas a move from `start` can reach: from its start on, and in
  // the chained modes from a quarter of it and from the window's start.
  static std::array<uint16_t, 3> areas(uint16_t start) {
    return {start, static_cast<uint16_t>(start >> 2), 0};
  }
  // What the planes at `address` hold before every move.
  uint32_t pattern(uint16_t address) const { return screen_[address % area] ^ (address * 0x9E3779B9u); }

  // The areas' planes as they were, the registers programmed and the
  // latches loaded with `latch` by a read of another byte.
  void prepare(const Regs& r, uint16_t start, uint32_t latch) {
    program(Regs{});
    for (uint16_t base : areas(start))
      for (uint32_t i = 0; i < area; ++i) {
        const uint16_t at = static_cast<uint16_t>(base + i);
        vga().set_planes_at(at, pattern(at));
      }
    vga().set_planes_at(0x8000, latch);
    (void)static_cast<uint8_t>(video_segment()[0x8000]);
    program(r);
  }
  std::vector<uint32_t> look(uint16_t start) {
    std::vector<uint32_t> s;
    for (uint16_t base : areas(start))
      for (uint32_t i = 0; i < area; ++i) s.push_back(vga().planes_at(static_cast<uint16_t>(base + i)));
    s.push_back(vga().latches());
    return s;
  }

  // Every setting of the grid with `check` (which reports its own failures).
  template <typename Check>
  void each_setting(Check check) {
    const uint8_t bit_masks[] = {0xFF, 0x00, 0x5A};
    const uint8_t map_masks[] = {0x0F, 0x01, 0x02, 0x04, 0x08, 0x06, 0x00};
    const uint8_t set_resets[][2] = {{0, 0}, {0x0F, 0x0F}, {0x05, 0x0A}};
    for (uint8_t mode : {0, 1, 2, 3, 8})  // 8: write mode 0 with read mode 1
      for (uint8_t function = 0; function < 4; ++function)
        for (uint8_t rotate : {0, 3})
          for (uint8_t bm : bit_masks)
            for (uint8_t mm : map_masks)
              for (const auto& sr : set_resets)
                for (bool chained : {false, true}) {
                  if (chained && (bm != 0xFF || mm != 0x0F || rotate)) continue;
                  check(Regs{mode, function, rotate, bm, mm, sr[0], sr[1], chained});
                }
  }

  std::array<uint32_t, area> screen_{};
  std::array<uint8_t, area> source_{};
};

TEST_F(VgaFastPaths, EveryMoveEqualsItsBytes) {
  const uint32_t latches[] = {0x00000000, 0x0F3355CC};
  each_setting([&](const Regs& r) {
    for (Move m : {Move::copy, Move::fill, Move::copy_after_reads, Move::fill_after_reads})
      for (uint16_t start : starts)
        for (uint32_t n : lengths)
          for (uint32_t latch : latches) {
            prepare(r, start, latch);
            bytewise(m, start, source_.data(), n);
            const auto want = look(start);
            prepare(r, start, latch);
            bulk(m, start, source_.data(), n);
            const auto got = look(start);
            ASSERT_EQ(first_difference(got, want), -1) << name(m) << " of " << n << " at " << start << ", "
                                                       << describe(r) << ", latch " << std::hex << latch;
          }
  });
}

// A move, then a second one in another setting (a plain one, or one that
// uses the latches without a read), or a single write, or a read.
TEST_F(VgaFastPaths, TheLatchesAMoveLeavesReachWhatComesNext) {
  const Regs firsts[] = {{0, 3, 0, 0xFF, 0x04},
                         {0, 0, 0, 0xFF, 0x01},
                         {0, 1, 0, 0xFF, 0x08},
                         {0, 2, 0, 0xFF, 0x02},
                         {0, 3, 0, 0x3C, 0x0B}};
  const Regs seconds[] = {{1, 0, 0, 0xFF, 0x0F}, {0, 0, 0, 0x0F, 0x0F}, {0, 3, 0, 0xFF, 0x0F},
                          {0, 2, 0, 0xFF, 0x04}, {2, 1, 0, 0x81, 0x0F}, {3, 0, 0, 0xFF, 0x0F, 0x09}};
  for (const Regs& a : firsts)
    for (Move first : {Move::copy_after_reads, Move::fill_after_reads})
      for (const Regs& b : seconds)
        for (Move second : {Move::copy, Move::fill, Move::copy_after_reads, Move::fill_after_reads})
          for (uint32_t n : {3u, 40u}) {
            // The second move starts on the byte whose planes the first
            // one's last read loaded.
            const uint16_t start = 0x400, next = static_cast<uint16_t>(start + n - 1);
            auto run = [&](auto move) {
              prepare(a, start, 0x12345678);
              move(first, start, source_.data(), n);
              program(b);
              move(second, next, source_.data() + 7, n);
              return look(start);
            };
            ASSERT_EQ(first_difference(run(bulk), run(bytewise)), -1)
                << name(first) << " (" << describe(a) << ") then " << name(second) << " (" << describe(b)
                << ") of " << n;
          }
  // A single write elsewhere and onto the byte last read, a read, and the
  // planes put in place directly, after a short run.
  for (int after = 0; after < 4; ++after) {
    auto run = [&](auto move) {
      prepare(firsts[0], 0x400, 0);
      move(Move::copy_after_reads, 0x400, source_.data(), 3);
      program(after == 3 ? Regs{} : seconds[0]);
      if (after == 0) video_segment()[0x500] = 0x11;
      if (after == 1) (void)static_cast<uint8_t>(video_segment()[0x402]);
      if (after == 2) vga().set_planes_at(0x402, 0xAAAAAAAA);
      if (after == 3) video_segment()[0x402] = 0x11;
      program(seconds[0]);
      video_segment().fill(0x600, 0, 2);
      std::vector<uint32_t> s = look(0x400);
      for (uint16_t o = 0x500; o < 0x602; ++o) s.push_back(vga().planes_at(o));
      return s;
    };
    EXPECT_EQ(first_difference(run(bulk), run(bytewise)), -1) << "after " << after;
  }
}

}  // namespace
