// Delta draws: skips in the short and both long forms, changes as runs and
// literal sequences XORed into the screen's bytes, the end of a plane met
// inside either kind of skip or by a change, the delta frame's own tags, and
// the same delta drawn twice giving the picture back.
#include <gtest/gtest.h>

#include "tests/frame/frame_fixture.h"

namespace {

using namespace frame_test;

constexpr uint32_t plane_480 = 38400;

// A delta frame without tags of its own.
Bytes delta(const Bytes& data) { return Bytes{0, 0} + data; }

// Skip bytes that leave `n` bytes alone, so that a change's control byte
// comes next. One item skips 0 to 127, 128 to 16,511 (1 to 127 blocks of
// 128 and 0 to 255) or 32,768 to 33,023 (0x80: 256 blocks); other lengths
// chain items through no-change bytes.
Bytes one_skip(uint32_t n) {
  if (n <= 127) return {static_cast<uint8_t>(n)};
  if (n <= 127 * 128 + 255) {
    const uint32_t blocks = n / 128 < 127 ? n / 128 : 127;
    return {static_cast<uint8_t>(0x80 + blocks), static_cast<uint8_t>(n - blocks * 128)};
  }
  return {0x80, static_cast<uint8_t>(n - 32768)};
}

Bytes skip(uint32_t n) {
  Bytes b;
  while (n > 127 * 128 + 255 && !(n >= 32768 && n <= 32768 + 255)) {
    const uint32_t chunk = n > 32768 + 255 ? 32768 + 255 : 127 * 128 + 255;
    b = b + one_skip(chunk) + Bytes{0x80};
    n -= chunk;
  }
  return b + one_skip(n);
}

// The rest of a plane from byte `at` left alone, with the control byte the
// plane's end consumes.
Bytes skip_to_end(uint32_t at, uint32_t size = plane_480) { return skip(size - at) + Bytes{0x80}; }

class Delta : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_pc();
    fill_pattern(plane_480 + 16);
    before = all_planes();
  }
  // Makes the next draws delta draws of `planes` planes from `first`.
  void delta_mode(uint16_t planes, uint16_t first = 0, uint16_t record = 1) {
    ASSERT_EQ(call(delta_header(record, planes, first), frame::query_kind), 1);
  }
  uint8_t old_byte(int plane, uint32_t at) const { return static_cast<uint8_t>(before[at] >> (8 * plane)); }
  std::vector<uint32_t> before;
};

TEST_F(Delta, ShortSkipsAndChangesXorIntoTheScreen) {
  delta_mode(1);
  // Skip 3, run of 4 x 0xFF; skip 0, literal 2; skip 127, no change; skip
  // to the end and its control byte.
  const Bytes data = Bytes{3, 0x84, 0xFF, 0, 2, 0x11, 0x22, 127, 0x80} + skip_to_end(136);
  EXPECT_EQ(call(delta(data), 32), 0);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(screen_vga().plane_byte(0, i), old_byte(0, i)) << i;
  for (uint32_t i = 3; i < 7; ++i) EXPECT_EQ(screen_vga().plane_byte(0, i), old_byte(0, i) ^ 0xFF) << i;
  EXPECT_EQ(screen_vga().plane_byte(0, 7), old_byte(0, 7) ^ 0x11);
  EXPECT_EQ(screen_vga().plane_byte(0, 8), old_byte(0, 8) ^ 0x22);
  for (uint32_t i = 9; i < plane_480; i += 53) EXPECT_EQ(screen_vga().plane_byte(0, i), old_byte(0, i)) << i;
  for (uint32_t i = 0; i < plane_480; i += 71)
    EXPECT_EQ(screen_vga().planes_at(static_cast<uint16_t>(i)) & 0xFFFFFF00u, before[i] & 0xFFFFFF00u);
  EXPECT_EQ(screen_vga().function_select(), 3);
}

struct SkipCase {
  const char* name;
  Bytes skip;        // the skip bytes
  uint32_t skipped;  // bytes they leave alone
};

const SkipCase skip_cases[] = {
    {"short_0", {0}, 0},
    {"short_127", {127}, 127},
    {"long_one_block", {0x81, 0}, 128},
    {"long_one_block_and_rest", {0x81, 5}, 133},
    {"long_127_blocks_and_255", {0xFF, 255}, 127 * 128 + 255},
    {"long_255_rest_past_127", {0x81, 200}, 328},
    {"long_0x80_is_256_blocks", {0x80, 0}, 32768},
    {"long_0x80_and_rest", {0x80, 7}, 32775},
};

class DeltaSkip : public ::testing::TestWithParam<SkipCase> {};

TEST_P(DeltaSkip, LeavesThatManyBytesAlone) {
  const SkipCase& c = GetParam();
  fresh_pc();
  fill_pattern(plane_480);
  const auto before = all_planes();
  ASSERT_EQ(call(delta_header(1, 1, 0), 5), 1);
  // The skip, a one-byte change, then the rest of the plane unchanged.
  const Bytes data = c.skip + Bytes{0x81, 0xA5} + skip_to_end(c.skipped + 1);
  EXPECT_EQ(call(delta(data), 32), 0);
  for (uint32_t i = 0; i < plane_480; ++i) {
    const uint8_t old = static_cast<uint8_t>(before[i]);
    ASSERT_EQ(screen_vga().plane_byte(0, static_cast<uint16_t>(i)), i == c.skipped ? old ^ 0xA5 : old) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, DeltaSkip, ::testing::ValuesIn(skip_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Where a plane ends decides where the next plane's data begins: each test
// ends plane 0 its own way, then plane 1 changes one byte near its start.
TEST_F(Delta, PlaneEndingInsideAShortSkipConsumesTheControlByte) {
  delta_mode(2);
  // A short skip of 100 reaches the end; the run control after it is
  // consumed alone, without its value byte.
  const Bytes data = skip(plane_480 - 100) + Bytes{0x80, 100, 0x85} + Bytes{0, 0x81, 0x3C} + skip_to_end(1);
  EXPECT_EQ(call(delta(data), 32), 0);
  EXPECT_EQ(screen_vga().plane_byte(1, 0), old_byte(1, 0) ^ 0x3C);
  EXPECT_EQ(screen_vga().plane_byte(1, 1), old_byte(1, 1));
  for (uint32_t i = 0; i < plane_480; i += 37) EXPECT_EQ(screen_vga().plane_byte(0, i), old_byte(0, i));
}

TEST_F(Delta, PlaneEndingInTheFirstLongSkipByteConsumesTheSecondAndTheControlByte) {
  delta_mode(2);
  // From byte 6000, 0x80 (256 blocks) alone reaches past the end: the byte
  // after it and the control byte go with it.
  const Bytes data = skip(6000) + Bytes{0x80, 0x80, 0x99, 0x83} + Bytes{0, 0x81, 0x5A} + skip_to_end(1);
  EXPECT_EQ(call(delta(data), 32), 0);
  EXPECT_EQ(screen_vga().plane_byte(1, 0), old_byte(1, 0) ^ 0x5A);
  for (uint32_t i = 1; i < plane_480; i += 41) EXPECT_EQ(screen_vga().plane_byte(1, i), old_byte(1, i));
  for (uint32_t i = 0; i < plane_480; i += 43) EXPECT_EQ(screen_vga().plane_byte(0, i), old_byte(0, i));
}

TEST_F(Delta, PlaneEndingInTheSecondLongSkipByteConsumesTheControlByte) {
  delta_mode(2);
  // From byte 38200 one block leaves 72 bytes; the 200 after it reach past.
  const Bytes data = skip(38200) + Bytes{0x80, 0x81, 200, 0x90} + Bytes{1, 0x81, 0x66} + skip_to_end(2);
  EXPECT_EQ(call(delta(data), 32), 0);
  EXPECT_EQ(screen_vga().plane_byte(1, 0), old_byte(1, 0));
  EXPECT_EQ(screen_vga().plane_byte(1, 1), old_byte(1, 1) ^ 0x66);
  for (uint32_t i = 0; i < plane_480; i += 43) EXPECT_EQ(screen_vga().plane_byte(0, i), old_byte(0, i));
}

TEST_F(Delta, PlaneEndingWithAChangeStartsTheNextAtTheNextByte) {
  delta_mode(2);
  const uint32_t to = plane_480 - 3;
  // A literal change of 3 bytes ends plane 0 exactly; a run of 10 that
  // would pass the end is cut in plane 1's last two bytes.
  const Bytes data = skip(to) + Bytes{3, 0x01, 0x02, 0x03} + skip(plane_480 - 2) + Bytes{0x8A, 0x0F};
  EXPECT_EQ(call(delta(data), 32), 0);
  EXPECT_EQ(plane_bytes(0, to, 3), (Bytes{uint8_t(old_byte(0, to) ^ 1), uint8_t(old_byte(0, to + 1) ^ 2),
                                          uint8_t(old_byte(0, to + 2) ^ 3)}));
  EXPECT_EQ(screen_vga().plane_byte(1, plane_480 - 2), old_byte(1, plane_480 - 2) ^ 0x0F);
  EXPECT_EQ(screen_vga().plane_byte(1, plane_480 - 1), old_byte(1, plane_480 - 1) ^ 0x0F);
  EXPECT_EQ(screen_vga().plane_byte(1, plane_480), old_byte(1, plane_480))
      << "the cut run stops at the plane's end";
  EXPECT_EQ(screen_vga().map_mask(), 0x02);
}

TEST_F(Delta, DrawingTheSameDeltaTwiceGivesThePictureBack) {
  delta_mode(4);
  Bytes data;
  for (int p = 0; p < 4; ++p) {
    // Changes spread over each plane, runs and literals, ended by a skip.
    uint32_t at = 0;
    int item = 0;
    while (at + 400 < plane_480) {
      const uint8_t skip = static_cast<uint8_t>((item * 29 + p) % 120);
      data.push_back(skip);
      at += skip;
      if (item % 2) {
        data.push_back(0x80 + 17);
        data.push_back(static_cast<uint8_t>(item * 13 + p));
        at += 17;
      } else {
        data.push_back(9);
        for (int i = 0; i < 9; ++i) data.push_back(static_cast<uint8_t>(i * 31 + item));
        at += 9;
      }
      ++item;
    }
    data = data + skip_to_end(at);
  }
  const Bytes frame = delta(data);
  EXPECT_EQ(call(frame, 32), 0);
  EXPECT_NE(all_planes(), before);
  EXPECT_EQ(call(frame, 35), 0) << "any code from 32 up draws a delta";
  EXPECT_EQ(all_planes(), before);
}

TEST_F(Delta, OwnTagsTakeEffectAndTheDataFollowsThem) {
  delta_mode(1);
  // Tags: planes = 1 (again), an unknown one-word tag, the palette offset;
  // then the data: change byte 0.
  Bytes frame = Bytes{3, 0} + Bytes{0x01, 0x01, 1, 0, 0x09, 0x02, 0x05, 0x01, 40, 0};
  frame = frame + Bytes{0, 0x81, 0x42} + skip_to_end(1);
  EXPECT_EQ(frame_display(far(frame), 32), 0);
  EXPECT_EQ(screen_vga().plane_byte(0, 0), old_byte(0, 0) ^ 0x42);
  EXPECT_EQ(screen_vga().plane_byte(0, 1), old_byte(0, 1));
  // Tag 0x105 took effect; the plane size did not change.
  EXPECT_EQ(call(header(0, 0, 1, {0x101, 1}), 8), 40);
  EXPECT_EQ(call(header(0, 0, 1, {0x101, 1}), 9), plane_480);
}

TEST_F(Delta, OwnBadTagIsReportedAfterTheDraw) {
  delta_mode(1);
  // One tag, numbered 0x0042: status 2, and the data after it is drawn.
  const Bytes frame = Bytes{1, 0, 0x42, 0x00} + Bytes{0, 0x81, 0x24} + skip_to_end(1);
  EXPECT_EQ(frame_display(far(frame), 33), 2);
  EXPECT_EQ(screen_vga().plane_byte(0, 0), old_byte(0, 0) ^ 0x24);
}

TEST_F(Delta, OwnModeTagDoesNotChangeThePlaneSize) {
  delta_mode(1, 0, 0);  // 28000-byte planes
  const Bytes frame = Bytes{1, 0, 0x00, 0x01, 0x01, 0x00} + skip(27999) + Bytes{0x81, 0x77};
  EXPECT_EQ(frame_display(far(frame), 32), 0);
  EXPECT_EQ(screen_vga().plane_byte(0, 27999), old_byte(0, 27999) ^ 0x77);
  EXPECT_EQ(call(header(0, 0, 1, {0x101, 1}), 9), plane_480) << "the next header parse uses mode 1";
}

TEST_F(Delta, DataEndingEarlyDrawsWhatItHas) {
  delta_mode(4);
  const Bytes frame = delta(Bytes{5, 0x04, 0x10, 0x20});  // four literal bytes announced, two given
  EXPECT_EQ(call(frame, 32), 0);
  EXPECT_EQ(screen_vga().plane_byte(0, 5), old_byte(0, 5) ^ 0x10);
  EXPECT_EQ(screen_vga().plane_byte(0, 6), old_byte(0, 6) ^ 0x20);
  EXPECT_EQ(screen_vga().plane_byte(0, 7), old_byte(0, 7));
  EXPECT_EQ(screen_vga().map_mask(), 0x01) << "no further plane is started";
  for (const Bytes& cut : {Bytes{}, Bytes{0}, Bytes{0, 0}, Bytes{0, 0, 0x81}, Bytes{0, 0, 0xFF}}) {
    EXPECT_EQ(call(cut, 32), 0);
    EXPECT_EQ(screen_vga().plane_byte(0, 0), old_byte(0, 0));
  }
}

}  // namespace
