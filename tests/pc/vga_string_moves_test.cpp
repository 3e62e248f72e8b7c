// The string moves into the VGA's memory window: a copy equals as many
// single writes, and a copy or fill after reads equals a read and a write of
// each byte, in every write mode and logic function, with planes masked,
// across the end of the window, and chained for 256 colours.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "pc/dos_regs.h"
#include "pc/machine.h"
#include "pc/ports.h"
#include "pc/vga_registers.h"
#include "pc/video_memory.h"

namespace {

// The copy and fill tests run each setting twice from the same prepared screen, once byte by byte
// through the memory window and once with the string call, and compare the results. SetUp draws
// the random picture and source bytes. prepare() programs the registers, puts that picture back
// and loads the latches, so it has to run before each way of writing. The first result is saved in
// locals because the second prepare() overwrites it.
struct Setting {
  const char* name;
  uint8_t mode;  // video mode
  uint8_t write_mode, function, rotate, bit_mask, map_mask, set_reset, enable_set_reset;
};

// In the rotated AND row, enable mask 0x0C gives planes 2 and 3 the set/reset value 0x05: plane 2
// is ANDed with 0xFF, plane 3 with 0x00, and planes 0 and 1 with the byte rotated right by 2. Bit
// mask 0xF0 lets only the upper four bits change.
const Setting settings[] = {
    {"replace_all_planes", 0x12, 0, 0, 0, 0xFF, 0x0F, 0, 0},
    {"xor_three_planes", 0x12, 0, 3, 0, 0x3C, 0x0B, 0, 0},
    {"and_rotated_with_set_reset", 0x12, 0, 1, 2, 0xF0, 0x0F, 0x05, 0x0C},
    {"or_one_plane", 0x12, 0, 2, 0, 0xFF, 0x04, 0, 0},
    {"write_mode_1", 0x12, 1, 0, 0, 0xFF, 0x0F, 0, 0},
    {"write_mode_2_or", 0x12, 2, 2, 0, 0x81, 0x07, 0, 0},
    {"write_mode_3", 0x12, 3, 0, 1, 0xFF, 0x0F, 0x0A, 0},
    {"chained_256_colours", 0x13, 0, 0, 0, 0xFF, 0x0F, 0, 0},
};

void program(const Setting& s) {
  REGS r{};
  r.h.al = s.mode;
  // The mode set comes first because it loads the registers with the mode's own values, which
  // would undo those written below.
  int86(0x10, &r, &r);
  outp(vga::sequencer_index_port, vga::seq_map_mask);
  outp(vga::sequencer_data_port, s.map_mask);
  // The data rotate register holds the count in bits 0 to 2 and the function from bit 3: rotate 2
  // with function 1 gives 0x0A.
  const uint8_t gc[][2] = {{vga::gc_set_reset, s.set_reset},
                           {vga::gc_enable_set_reset, s.enable_set_reset},
                           {vga::gc_data_rotate, static_cast<uint8_t>(s.rotate | (s.function << 3))},
                           {vga::gc_mode, s.write_mode},
                           {vga::gc_bit_mask, s.bit_mask}};
  for (const auto& reg : gc) {
    outp(vga::graphics_index_port, reg[0]);
    outp(vga::graphics_data_port, reg[1]);
  }
}

class StringMoves : public ::testing::TestWithParam<Setting> {
 protected:
  static constexpr uint16_t from = 0xFF00;  // runs over the end of the window
  // 256 bytes reach offset 0xFFFF and the other 144 wrap to 0x0000 to 0x008F. screen() reads 512,
  // so 112 bytes past the move are compared too.
  static constexpr uint32_t count = 400;

  void SetUp() override {
    pc::machine().reset();
    std::mt19937 rng(3);
    for (uint32_t& v : start) v = rng();
    for (uint8_t& b : source) b = static_cast<uint8_t>(rng());
  }
  pc::Vga& vga() { return pc::machine().vga; }
  // The screen as set up before each way of writing, the latches loaded
  // from a byte elsewhere.
  void prepare() {
    program(GetParam());
    for (uint32_t i = 0; i < start.size(); ++i)
      vga().set_planes_at(static_cast<uint16_t>(from + i), start[i]);
    vga().set_planes_at(0x8000, 0x5AA5C33Cu);
    (void)static_cast<uint8_t>(video_segment()[0x8000]);
  }
  std::array<uint32_t, 512> screen() {
    std::array<uint32_t, 512> s{};
    for (uint32_t i = 0; i < s.size(); ++i) s[i] = vga().planes_at(static_cast<uint16_t>(from + i));
    return s;
  }
  std::array<uint32_t, 512> start{};
  std::array<uint8_t, count> source{};
};

TEST_P(StringMoves, CopyEqualsSingleWrites) {
  prepare();
  for (uint32_t i = 0; i < count; ++i) video_segment()[static_cast<uint16_t>(from + i)] = source[i];
  const auto by_writes = screen();
  const uint32_t latches = vga().latches();
  prepare();
  video_segment().copy(from, source.data(), count);
  EXPECT_EQ(screen(), by_writes);
  EXPECT_EQ(vga().latches(), latches);
}

TEST_P(StringMoves, CopyAfterReadsEqualsAReadAndAWriteOfEachByte) {
  prepare();
  for (uint32_t i = 0; i < count; ++i) {
    // The read loads the latches from this address before the write uses them, so in write mode 1
    // each byte gets its own planes back.
    VideoByte b = video_segment()[static_cast<uint16_t>(from + i)];
    (void)static_cast<uint8_t>(b);
    b = source[i];
  }
  const auto by_bytes = screen();
  const uint32_t latches = vga().latches();
  prepare();
  video_segment().copy_after_reads(from, source.data(), count);
  EXPECT_EQ(screen(), by_bytes);
  EXPECT_EQ(vga().latches(), latches) << "the latches hold the last byte read";
}

TEST_P(StringMoves, FillAfterReadsEqualsAReadAndAWriteOfEachByte) {
  prepare();
  for (uint32_t i = 0; i < count; ++i) {
    VideoByte b = video_segment()[static_cast<uint16_t>(from + i)];
    (void)static_cast<uint8_t>(b);
    b = 0xC3;
  }
  const auto by_bytes = screen();
  prepare();
  video_segment().fill_after_reads(from, 0xC3, count);
  EXPECT_EQ(screen(), by_bytes);
}

TEST_P(StringMoves, NothingToMoveChangesNothing) {
  prepare();
  const auto before = screen();
  const uint64_t changes = vga().change_count();
  video_segment().copy(from, source.data(), 0);
  video_segment().copy_after_reads(from, source.data(), 0);
  video_segment().fill_after_reads(from, 1, 0);
  EXPECT_EQ(screen(), before);
  EXPECT_EQ(vga().change_count(), changes);
}

// The row names become part of the test names, which googletest limits to letters, digits and
// underscores, without repeats.
INSTANTIATE_TEST_SUITE_P(Table, StringMoves, ::testing::ValuesIn(settings),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
