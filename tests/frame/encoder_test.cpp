// The encoder: the 8-to-6-bit rounding and its round trip through the PC's
// 6-to-8-bit conversion, full planes and delta planes in the fewest bytes
// (against a plain search over every coding, and against the skip lengths
// worked out by hand), and pictures drawn back by the module pixel for
// pixel: random ones, full and delta, in both sizes, and the sample
// animation played through.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "apps/frame_files/frame_check.h"
#include "apps/frames/encoder.h"
#include "apps/frames/sample.h"
#include "pc/screen_render.h"
#include "tests/frame/frame_fixture.h"

namespace {

using namespace frame_test;
using frames::Picture16;

TEST(ColourRounding, EverySixBitValueComesBackFromItsEightBitForm) {
  for (int v6 = 0; v6 < 64; ++v6)
    EXPECT_EQ(frames::to_6bit(pc::dac_to_8bit(static_cast<uint8_t>(v6))), v6) << v6;
}

TEST(ColourRounding, EveryEightBitValueGoesToTheNearest) {
  for (int v8 = 0; v8 < 256; ++v8) {
    const double exact = v8 * 63.0 / 255.0;
    EXPECT_EQ(frames::to_6bit(static_cast<uint8_t>(v8)), static_cast<int>(std::lround(exact))) << v8;
    EXPECT_NE(exact - std::floor(exact), 0.5) << "no ties";
  }
}

// The fewest bytes from `i` on that start with one run or one copy of
// bytes, `after[j]` being the fewest for what follows from j.
uint32_t shortest_from_item(const Bytes& p, uint32_t i, const std::vector<uint32_t>& after) {
  const uint32_t n = static_cast<uint32_t>(p.size());
  uint32_t best = 1u << 30;
  for (uint32_t l = 1; l <= 127 && i + l <= n && p[i + l - 1] == p[i]; ++l)
    best = std::min(best, 2 + after[i + l]);
  for (uint32_t l = 1; i + l <= n && l <= 256; ++l)
    if (l <= 127 || l == 256) best = std::min(best, 1 + l + after[i + l]);
  return best;
}

// The fewest bytes a full plane can take, by trying every item at every
// position.
uint32_t shortest_full(const Bytes& plane) {
  const uint32_t n = static_cast<uint32_t>(plane.size());
  std::vector<uint32_t> best(n + 1, 1u << 30);
  best[n] = 0;
  for (uint32_t i = n; i-- > 0;) best[i] = shortest_from_item(plane, i, best);
  return best[0];
}

// Skips that one item gives, by the form's own rule.
bool one_item(uint32_t k) {
  return k <= 127 || (k >= 128 && k <= 127 * 128 + 255) || (k >= 32768 && k <= 33023);
}

// The fewest bytes a delta plane can take: after a skip of k (any chain of
// items), a change of any form; or a skip to the end and its control byte.
uint32_t shortest_delta(const Bytes& d) {
  const uint32_t n = static_cast<uint32_t>(d.size());
  constexpr uint32_t far = 1u << 30;
  // skip_cost[k]: bytes to skip exactly k; at this size one item or a
  // short chain always does.
  std::vector<uint32_t> skip_cost(n + 1, far), end_cost(n + 1, far);
  for (uint32_t k = 0; k <= n; ++k) {
    if (one_item(k)) skip_cost[k] = k <= 127 ? 1 : 2;
    end_cost[k] = (k <= 127 ? 1 : 2) + 1;
    for (uint32_t c = 1; c < k; ++c)
      if (one_item(c)) skip_cost[k] = std::min(skip_cost[k], (c <= 127 ? 1 : 2) + 1 + skip_cost[k - c]);
  }
  std::vector<uint32_t> skip(n + 1, far), change(n + 1, far);
  skip[n] = 0;
  for (uint32_t i = n; i-- > 0;) {
    change[i] = shortest_from_item(d, i, skip);
    uint32_t zeros = 0;
    while (i + zeros < n && d[i + zeros] == 0) ++zeros;
    if (i + zeros == n) skip[i] = end_cost[n - i];
    for (uint32_t k = 0; k <= zeros && i + k < n; ++k)
      skip[i] = std::min(skip[i], skip_cost[k] + change[i + k]);
  }
  return skip[0];
}

Bytes random_plane(std::mt19937& rng, uint32_t size, int values, int run_bias) {
  Bytes p;
  while (p.size() < size) {
    const uint8_t v = static_cast<uint8_t>(rng() % values);
    const uint32_t run = rng() % 100 < static_cast<uint32_t>(run_bias) ? 1 + rng() % 300 : 1;
    for (uint32_t i = 0; i < run && p.size() < size; ++i) p.push_back(v);
  }
  return p;
}

TEST(EncodeFullPlane, IsAsShortAsAnyCodingAndDecodesBack) {
  std::mt19937 rng(11);
  for (int trial = 0; trial < 60; ++trial) {
    const uint32_t size = 1 + rng() % 1500;
    const Bytes plane = random_plane(rng, size, trial % 3 ? 4 : 256, trial % 4 * 30);
    Bytes coded;
    frames::encode_full_plane(plane.data(), size, coded);
    ASSERT_EQ(coded.size(), shortest_full(plane)) << "trial " << trial << " size " << size;
    // Drawn as plane 0 of a 640x480 frame (the rest of the plane left as
    // runs of zero), the bytes come back.
    fresh_pc();
    const Bytes frame = full_frame(1, 1, 0, coded + runs_of(0, 38400 - size));
    call(frame, frame::query_kind);
    call(frame, 32);
    ASSERT_EQ(plane_bytes(0, 0, size), plane) << "trial " << trial;
  }
}

// Mostly unchanged bytes with changed stretches of every kind.
Bytes random_changes(std::mt19937& rng, uint32_t size, uint32_t longest_stretch) {
  Bytes d(size, 0);
  const int stretches = static_cast<int>(rng() % 12);
  for (int s = 0; s < stretches; ++s) {
    const uint32_t at = rng() % size, length = 1 + rng() % longest_stretch;
    const bool run = rng() % 2;
    const uint8_t v = static_cast<uint8_t>(1 + rng() % 255);
    for (uint32_t i = at; i < at + length && i < size; ++i)
      d[i] = run ? v : static_cast<uint8_t>(rng() % 3 ? rng() : 0);
  }
  return d;
}

TEST(EncodeDeltaPlane, IsAsShortAsAnyCoding) {
  std::mt19937 rng(12);
  for (int trial = 0; trial < 60; ++trial) {
    const uint32_t size = 1 + rng() % 2500;
    const Bytes d = random_changes(rng, size, 1 + rng() % 300);
    Bytes coded;
    frames::encode_delta_plane(d.data(), size, coded);
    ASSERT_EQ(coded.size(), shortest_delta(d)) << "trial " << trial << " size " << size;
  }
}

TEST(EncodeDeltaPlane, DecodesBackOverTheScreen) {
  std::mt19937 rng(13);
  for (int trial = 0; trial < 20; ++trial) {
    const uint32_t size = 38400;
    const Bytes d = random_changes(rng, size, 400);
    Bytes coded;
    frames::encode_delta_plane(d.data(), size, coded);
    fresh_pc();
    fill_pattern(size);
    const auto before = all_planes();
    call(delta_header(1, 1, 0), frame::query_kind);
    call(Bytes{0, 0} + coded, 32);
    for (uint32_t i = 0; i < size; ++i)
      ASSERT_EQ(screen_vga().plane_byte(0, static_cast<uint16_t>(i)), static_cast<uint8_t>(before[i]) ^ d[i])
          << "trial " << trial << " byte " << i;
  }
}

// One changed byte after k unchanged ones in a 38,400-byte plane, for k on
// both sides of every boundary of the skip forms. By hand: skipping exactly
// k bytes before a change takes 1 byte up to 127, 2 up to 16,511 (1 to 127
// blocks and a rest), 4 up to 16,638 and 5 up to 32,767 (two items chained
// through a no-change byte), 2 from 32,768 to 33,023 (256 blocks), then 4
// and 5 again; skipping the last m bytes, with the control byte the end
// consumes, takes 2 up to 127, 3 up to 33,023 (one long skip may reach past
// the end), 4 up to 33,150 (a skip of 256 blocks and a run of up to 127
// zeros that ends the plane with a change that changes nothing), 6 beyond.
uint32_t skip_bytes(uint32_t k) {
  if (k <= 127) return 1;
  if (k <= 16511) return 2;
  if (k <= 16638) return 4;
  if (k <= 32767) return 5;
  if (k <= 33023) return 2;
  return k <= 33150 ? 4 : 5;
}

uint32_t end_skip_bytes(uint32_t m) {
  if (m == 0) return 0;  // a change ended the plane
  if (m <= 127) return 2;
  if (m <= 33023) return 3;
  return m <= 33150 ? 4 : 6;
}

// The fewest bytes for the plane with its one change: a skip, a literal
// change that covers the changed byte (and unchanged ones around it when
// that saves skip bytes), and the skip to the end.
uint32_t fewest_for_one_change(uint32_t k, uint32_t size) {
  uint32_t best = 1u << 30;
  for (uint32_t before = 0; before <= 255 && before <= k; ++before)
    for (uint32_t length = before + 1; length <= 256 && k - before + length <= size; ++length) {
      if (length > 127 && length != 256) continue;
      const uint32_t start = k - before;
      best = std::min(best, skip_bytes(start) + 1 + length + end_skip_bytes(size - start - length));
    }
  return best;
}

struct SkipLengthCase {
  uint32_t unchanged;
};

const SkipLengthCase skip_length_cases[] = {{0},     {127},   {128},   {16511}, {16512}, {16638},
                                            {16639}, {32767}, {32768}, {33023}, {33024}, {33150},
                                            {33151}, {38398}, {38399}, {5376},  {5377},  {5250}};

class SkipLengths : public ::testing::TestWithParam<SkipLengthCase> {};

TEST_P(SkipLengths, TakeTheFewestBytes) {
  const SkipLengthCase& c = GetParam();
  Bytes d(38400, 0);
  d[c.unchanged] = 0x5A;
  Bytes coded;
  frames::encode_delta_plane(d.data(), 38400, coded);
  EXPECT_EQ(coded.size(), fewest_for_one_change(c.unchanged, 38400));
  fresh_pc();
  call(delta_header(1, 1, 0), frame::query_kind);
  call(Bytes{0, 0} + coded, 32);
  for (uint32_t i = 0; i < 38400; ++i)
    ASSERT_EQ(screen_vga().plane_byte(0, static_cast<uint16_t>(i)), d[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Table, SkipLengths, ::testing::ValuesIn(skip_length_cases), [](const auto& info) {
  return "unchanged_" + std::to_string(info.param.unchanged);
});

TEST(EncodeDeltaPlane, AnUnchangedPlaneIsASkipToTheEnd) {
  for (uint32_t size : {1u, 127u, 128u, 28000u, 38400u}) {
    Bytes coded;
    const Bytes d(size, 0);
    frames::encode_delta_plane(d.data(), size, coded);
    EXPECT_EQ(coded.size(), end_skip_bytes(size)) << size;
  }
}

// A random picture of `size` lines: blocks of colour, stripes and noise,
// with a palette of random VGA colours.
Picture16 random_picture(std::mt19937& rng, int lines) {
  Picture16 p;
  p.width = 640;
  p.height = lines;
  for (uint8_t& v : p.palette) v = static_cast<uint8_t>(rng() % 64);
  p.pixels.assign(size_t(640) * lines, 0);
  for (int y = 0; y < lines; ++y)
    for (int x = 0; x < 640; ++x)
      p.pixels[size_t(y) * 640 + x] = static_cast<uint8_t>(((x / 40) ^ (y / 30)) & 15);
  for (int k = 0; k < 30; ++k) {
    const int x0 = static_cast<int>(rng() % 640), y0 = static_cast<int>(rng() % lines);
    const int w = static_cast<int>(1 + rng() % 200), h = static_cast<int>(1 + rng() % 100);
    const uint8_t c = static_cast<uint8_t>(rng() % 16);
    for (int y = y0; y < y0 + h && y < lines; ++y)
      for (int x = x0; x < x0 + w && x < 640; ++x) p.pixels[size_t(y) * 640 + x] = c;
  }
  for (int k = 0; k < 3000; ++k) p.pixels[rng() % p.pixels.size()] = static_cast<uint8_t>(rng() % 16);
  return p;
}

// Draws `frame_bytes` as the frame tool does (a full frame with its mode
// and palette, a delta over what is there) and compares the screen with
// `picture`, reporting the first pixel that differs.
void expect_drawn(const Bytes& frame_bytes, const Picture16& picture, bool set_mode) {
  frames::FrameLayout layout;
  std::string problem;
  ASSERT_TRUE(frames::check_frame(frame_bytes, layout, problem)) << problem;
  const FarPtr f = far(frame_bytes);
  if (set_mode) {
    frame_display(f, frame::code_set_mode);
    into_retrace();
  }
  frame_display(f, frame::code_reset_write);
  const FarPtr drawn = layout.kind == frame::kind_delta ? far_offset(f, layout.plane_data) : f;
  ASSERT_EQ(frame_display(drawn, frame::code_draw_replace), 0);
  pc::Picture shown;
  pc::render_screen(pc::machine(), shown);
  ASSERT_EQ(shown.width, picture.width);
  ASSERT_EQ(shown.height, picture.height);
  const std::vector<uint32_t> want = frames::rgb_of(picture);
  for (size_t i = 0; i < want.size(); ++i)
    ASSERT_EQ(shown.rgb[i], want[i]) << "first difference at (" << i % 640 << ", " << i / 640 << ")";
}

TEST(RoundTrip, RandomPicturesFullAndDeltaInBothSizes) {
  std::mt19937 rng(5);
  for (int lines : {480, 350}) {
    fresh_pc();
    Picture16 before = random_picture(rng, lines);
    expect_drawn(frames::encode_full_frame(before), before, true);
    for (int step = 0; step < 3; ++step) {
      Picture16 after = random_picture(rng, lines);
      after.palette = before.palette;  // a delta keeps the palette
      expect_drawn(frames::encode_delta_frame(before, after), after, false);
      before = after;
    }
  }
}

TEST(RoundTrip, AFrameLargerThanOneSegmentDrawsWhole) {
  // Noise in every pixel: the planes barely compress, and the frame runs far
  // past 64 KiB from its start.
  std::mt19937 rng(9);
  Picture16 noise = random_picture(rng, 480);
  for (uint8_t& p : noise.pixels) p = static_cast<uint8_t>(rng() % 16);
  const Bytes frame_bytes = frames::encode_full_frame(noise);
  EXPECT_GT(frame_bytes.size(), 150000u);
  fresh_pc();
  expect_drawn(frame_bytes, noise, true);
}

TEST(RoundTrip, TheSampleAnimationPlaysBackPixelForPixel) {
  const auto frames_bytes = frames::sample_frames();
  ASSERT_EQ(frames_bytes.size(), 27u);
  fresh_pc();
  for (int k = 0; k < 27; ++k) {
    SCOPED_TRACE("frame " + std::to_string(k));
    EXPECT_EQ(frames::sample_frame_is_full(k), k == 0 || k == 14);
    expect_drawn(frames_bytes[k], frames::sample_picture(k), frames::sample_frame_is_full(k));
  }
}

TEST(SampleAnimation, ChangesItsPaletteOnceAtTheSecondFullFrame) {
  // Day and dusk differ, so the companion has work; the deltas keep the
  // palette of the full frame before them.
  EXPECT_NE(frames::sample_picture(0).palette, frames::sample_picture(14).palette);
  EXPECT_EQ(frames::sample_picture(1).palette, frames::sample_picture(13).palette);
}

}  // namespace
