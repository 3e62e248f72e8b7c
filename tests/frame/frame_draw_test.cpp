// Full-frame draws and the codes that prepare them: the control bytes (runs,
// literal sequences of up to 127 and of 256, the no-operation byte), the
// planes chosen by tags 0x101 and 0x102, replace, AND, OR and XOR against
// the screen's bytes with every plane mask, data cut at a plane's end or at
// the frame's end, the mode set, palette load, clear and write-state reset,
// and a frame in the 640x350 mode.
#include <gtest/gtest.h>

#include "pc/screen_render.h"
#include "tests/frame/frame_fixture.h"
#include "tests/pc/machine_test_support.h"

namespace {

using namespace frame_test;

// A plane holds one bit per pixel, so a 640-pixel line takes 80 bytes: 80 * 480 = 38,400 and 80 *
// 350 = 28,000.
constexpr uint32_t plane_480 = 38400, plane_350 = 28000;

class FullDraw : public ::testing::Test {
 protected:
  void SetUp() override { fresh_pc(); }
  // Parses `frame` (a query) and draws it with `code`.
  uint16_t draw(const Bytes& frame, uint16_t code = 32) {
    // The query comes first so that the frame's tags are in force when the draw runs. Its own
    // result is dropped; only the draw's status is returned.
    call(frame, frame::query_kind);
    return call(frame, code);
  }
};

TEST_F(FullDraw, RunsOfZeroClearThePlane) {
  // Ten patterned bytes lie past the plane, so a draw that ran on by even one byte would change
  // byte 38,400, which is compared at the end.
  fill_pattern(plane_480 + 10);
  const auto before = all_planes();
  EXPECT_EQ(draw(full_frame(1, 1, 0, runs_of(0, plane_480))), 0);
  EXPECT_EQ(plane_bytes(0, 0, plane_480), Bytes(plane_480, 0));
  // The planes not drawn and the bytes past the plane keep their bytes.
  for (uint32_t i : {0u, 100u, plane_480 - 1})
    EXPECT_EQ(screen_vga().planes_at(static_cast<uint16_t>(i)) & 0xFFFFFF00u, before[i] & 0xFFFFFF00u);
  EXPECT_EQ(screen_vga().planes_at(plane_480), before[plane_480]);
}

TEST_F(FullDraw, NoOperationBytesChangeNothing) {
  Bytes plain = runs_of(0x5A, plane_480);
  Bytes padded;
  padded.push_back(0x80);
  // The step of two relies on runs_of giving pairs of control byte and value. No-operation bytes
  // go only between pairs, since a 0x80 after a control byte would be taken as the run's value.
  // Two are added at i = 0, 20, 40 and so on, that is after every tenth pair starting with the
  // first.
  for (size_t i = 0; i < plain.size(); i += 2) {
    padded.push_back(plain[i]);
    padded.push_back(plain[i + 1]);
    if (i % 20 == 0) padded.insert(padded.end(), {0x80, 0x80});
  }
  padded.push_back(0x80);  // after the plane's end: the next plane's first byte
  draw(full_frame(1, 1, 0, plain));
  const auto once = all_planes();
  fresh_pc();
  draw(full_frame(1, 1, 0, padded));
  EXPECT_EQ(all_planes(), once);
}

TEST_F(FullDraw, LiteralSequencesOfOneTo127AndOf256) {
  Bytes data;
  Bytes expected;
  uint8_t v = 1;
  // The lengths add up to 391 bytes, so the runs of 0xEE fill the other 38,009. A length counted
  // wrongly would shift the boundary at byte 391, which is checked below.
  for (int length : {1, 127, 2, 256, 5}) {
    // A control byte of 0 announces 256 literal bytes, as 256 does not fit in the byte; the other
    // lengths stand for themselves.
    data.push_back(static_cast<uint8_t>(length == 256 ? 0 : length));
    for (int i = 0; i < length; ++i, ++v) {
      data.push_back(v);
      expected.push_back(v);
    }
  }
  const uint32_t rest = plane_480 - static_cast<uint32_t>(expected.size());
  data = data + runs_of(0xEE, rest);
  draw(full_frame(1, 1, 0, data));
  EXPECT_EQ(plane_bytes(0, 0, static_cast<uint32_t>(expected.size())), expected);
  EXPECT_EQ(screen_vga().plane_byte(0, static_cast<uint16_t>(expected.size())), 0xEE);
  EXPECT_EQ(screen_vga().plane_byte(0, plane_480 - 1), 0xEE);
}

TEST_F(FullDraw, Planes2And3FromTags) {
  fill_pattern(plane_480);
  const auto before = all_planes();
  draw(full_frame(1, 2, 2, runs_of(0x11, plane_480) + runs_of(0x22, plane_480)));
  EXPECT_EQ(plane_bytes(2, 0, plane_480), Bytes(plane_480, 0x11));
  EXPECT_EQ(plane_bytes(3, 0, plane_480), Bytes(plane_480, 0x22));
  // A pattern entry packs the four planes into 32 bits, plane p in bits 8p to 8p + 7, hence no
  // shift for plane 0 and a shift of 8 for plane 1.
  for (uint32_t i = 0; i < plane_480; i += 97) {
    EXPECT_EQ(screen_vga().plane_byte(0, i), static_cast<uint8_t>(before[i])) << i;
    EXPECT_EQ(screen_vga().plane_byte(1, i), static_cast<uint8_t>(before[i] >> 8)) << i;
  }
  // The map mask is left at the last plane's bit.
  EXPECT_EQ(screen_vga().map_mask(), 0x08);
}

TEST_F(FullDraw, EachPlaneStartsAfterTheLastByteThePlaneBeforeUsed) {
  // Plane 0 ends inside a literal sequence of 10 and inside a run: the cut
  // bytes are not consumed, so plane 1 starts with the byte after the last
  // one used.
  Bytes data = runs_of(0x01, plane_480 - 3);
  // Ten bytes are announced with three places left in plane 0. The three are used, and the byte
  // after 0xA3 must be read as plane 1's first control byte, not as the fourth literal.
  data.push_back(10);
  data.insert(data.end(), {0xA1, 0xA2, 0xA3});
  data = data + runs_of(0x02, plane_480 - 1);
  // Only one of the five copies fits, but both the control byte and the value are used up, so
  // plane 2 starts after 0x77.
  data.insert(data.end(), {0x85, 0x77});  // a run of 5 at the last byte
  data = data + runs_of(0x03, plane_480);
  draw(full_frame(1, 3, 0, data));
  EXPECT_EQ(plane_bytes(0, plane_480 - 4, 4), (Bytes{0x01, 0xA1, 0xA2, 0xA3}));
  EXPECT_EQ(plane_bytes(1, plane_480 - 2, 2), (Bytes{0x02, 0x77}));
  EXPECT_EQ(plane_bytes(2, 0, plane_480), Bytes(plane_480, 0x03));
  EXPECT_EQ(screen_vga().plane_byte(0, plane_480), 0) << "nothing past the plane";
}

TEST_F(FullDraw, FrameEndingEarlyDrawsWhatItHas) {
  fill_pattern(plane_480);
  const auto before = all_planes();
  Bytes data = runs_of(0x44, 1000);
  data.push_back(20);  // twenty literal bytes announced, three present
  data.insert(data.end(), {1, 2, 3});
  // Four planes are asked for and the data gives out in the first at byte 1000 + 3 = 1003. The
  // draw must stop there without selecting plane 1, which is why the map mask is expected to stay
  // at 0x01.
  draw(full_frame(1, 4, 0, data));
  EXPECT_EQ(plane_bytes(0, 0, 1003), (Bytes(1000, 0x44) + Bytes{1, 2, 3}));
  for (uint32_t i = 1003; i < plane_480; i += 101)
    EXPECT_EQ(screen_vga().plane_byte(0, i), uint8_t(before[i]));
  // The decoder stops: the other planes are not touched.
  for (int p = 1; p < 4; ++p) EXPECT_EQ(screen_vga().plane_byte(p, 0), uint8_t(before[0] >> (8 * p)));
  EXPECT_EQ(screen_vga().map_mask(), 0x01);
}

TEST_F(FullDraw, PlaneDataOffsetPastTheEndDrawsNothing) {
  fill_pattern(plane_480);
  const auto before = all_planes();
  // A header takes 6 bytes and 4 for each tag, so this frame is 26 bytes long and a data offset of
  // 60,000 lies well outside it. The draw still reports 0.
  Bytes frame = header(0, 0, 5, {0x100, 1, 0x101, 4, 0x102, 0, 0x103, 0, 0x104, 60000});
  EXPECT_EQ(draw(frame), 0);
  EXPECT_EQ(all_planes(), before);
}

TEST_F(FullDraw, DrawBeforeAnyModeWritesNothing) {
  fill_pattern(plane_480);
  const auto before = all_planes();
  // Tag 0x100, the mode, is left out, so no plane size has been set. The data itself is in order:
  // its offset 22 is 6 + 4 * 4.
  const Bytes frame = header(0, 0, 4, {0x101, 4, 0x102, 0, 0x103, 0, 0x104, 22}) + runs_of(9, 500);
  EXPECT_EQ(draw(frame), 0);
  EXPECT_EQ(all_planes(), before);
}

TEST_F(FullDraw, FirstPlaneBeyondThreeWritesNoPlane) {
  fill_pattern(plane_480);
  const auto before = all_planes();
  // With 0xFFFF the second plane's number would wrap to 0 in 16 bits, so this value also checks
  // that the count does not come round to plane 0. The data is long enough for both planes.
  for (uint16_t first : {4, 8, 31, 0xFFFF}) {
    EXPECT_EQ(draw(full_frame(1, 2, first, runs_of(0xFF, 2 * plane_480))), 0);
    EXPECT_EQ(all_planes(), before) << first;
  }
}

TEST_F(FullDraw, CodesAbove35WithAFullFrameAreRefused) {
  fill_pattern(plane_480);
  const auto before = all_planes();
  const Bytes frame = full_frame(1, 4, 0, runs_of(0, 4 * plane_480));
  // 36 is the first code past the four logic functions. 0x100 has a low byte of 0, so it would
  // expose a test of the low byte alone.
  for (uint16_t code : {36, 99, 0x100, 0xFFFF}) EXPECT_EQ(draw(frame, code), 99) << code;
  EXPECT_EQ(all_planes(), before);
}

TEST_F(FullDraw, KindTwoRefusesEveryDrawAndLeavesTheScreen) {
  fill_pattern(plane_480);
  const auto before = all_planes();
  // Both registers are saved before the first call, because a refused draw must leave the VGA's
  // write state as it was and not only the pixels.
  const uint8_t function = screen_vga().function_select(), map = screen_vga().map_mask();
  // Tag 0x103 gives the kind, here 2. The data offset 26 is 6 + 5 * 4, so the refusal cannot be
  // put down to missing data.
  const Bytes frame =
      header(0, 0, 5, {0x100, 1, 0x101, 4, 0x102, 0, 0x103, 2, 0x104, 26}) + runs_of(0xFF, 4 * plane_480);
  EXPECT_EQ(call(frame, frame::query_kind), 2);
  for (uint16_t code : {32, 33, 34, 35, 36, 0xFFFF}) EXPECT_EQ(call(frame, code), 99) << code;
  EXPECT_EQ(all_planes(), before);
  EXPECT_EQ(screen_vga().function_select(), function);
  EXPECT_EQ(screen_vga().map_mask(), map);
}

// The logic draws against a per-byte model: every plane mask a frame can
// give (first plane and count), each function, a screen of known bytes.
struct LogicCase {
  // Codes 32 to 35 stand for replace, AND, OR and XOR, so code - 32 is the value expected in the
  // function select register.
  uint16_t code;
  uint16_t first, planes;
};

std::vector<LogicCase> logic_cases() {
  std::vector<LogicCase> cases;
  // The bound first + planes <= 4 leaves 4 + 3 + 2 + 1 = 10 groups of neighbouring planes, which
  // with four codes makes 40 cases.
  for (uint16_t code = 32; code <= 35; ++code)
    for (uint16_t first = 0; first < 4; ++first)
      for (uint16_t planes = 1; first + planes <= 4; ++planes) cases.push_back({code, first, planes});
  return cases;
}

class LogicDraw : public ::testing::TestWithParam<LogicCase> {
 protected:
  void SetUp() override { fresh_pc(); }
};

// The model that the drawn screen is held against: one byte of one plane, with code 32 falling to
// the default and ignoring the screen.
uint8_t apply(uint16_t code, uint8_t screen, uint8_t data) {
  switch (code) {
    case 33:
      return screen & data;
    case 34:
      return screen | data;
    case 35:
      return screen ^ data;
    default:
      return data;
  }
}

TEST_P(LogicDraw, CombinesWithTheScreensBytesInThePlanesGiven) {
  const LogicCase& c = GetParam();
  // Each plane's data: a literal stretch of varied bytes, then runs.
  std::vector<Bytes> written(4);
  Bytes data;
  for (uint16_t p = 0; p < c.planes; ++p) {
    Bytes literal;
    for (int i = 0; i < 300; ++i) literal.push_back(static_cast<uint8_t>(i * 37 + p * 11 + 0x0F));
    // The 300 bytes go out as three literals of 100, since a single sequence cannot announce 300.
    for (size_t at = 0; at < literal.size(); at += 100) {
      data.push_back(100);
      data.insert(data.end(), literal.begin() + at, literal.begin() + at + 100);
    }
    // Each plane in the frame gets its own fill: 0xC3, 0x99, 0x77 and 0xCD for p = 0 to 3. Data
    // drawn into the wrong plane therefore shows.
    const uint8_t value = static_cast<uint8_t>(0xC3 ^ (p * 0x5A));
    data = data + runs_of(value, plane_480 - 300);
    // The frame numbers its planes from 0 while the screen counts from `first`, so with first = 2
    // the data of p = 0 is expected in plane 2.
    written[c.first + p] = literal + Bytes(plane_480 - 300, value);
  }
  fill_pattern(plane_480, 7 + c.code);
  const auto before = all_planes();
  const Bytes frame = full_frame(1, c.planes, c.first, data);
  // The reset puts the function at replace and the map mask at 0x0F, so the draw has to set both
  // for itself.
  call(frame, frame::code_reset_write);
  EXPECT_EQ(call(frame, c.code), 0);
  for (int p = 0; p < 4; ++p) {
    const bool drawn = p >= c.first && p < c.first + c.planes;
    for (uint32_t i = 0; i < plane_480; ++i) {
      const uint8_t screen = static_cast<uint8_t>(before[i] >> (8 * p));
      const uint8_t want = drawn ? apply(c.code, screen, written[p][i]) : screen;
      ASSERT_EQ(screen_vga().plane_byte(p, static_cast<uint16_t>(i)), want) << "plane " << p << " byte " << i;
    }
  }
  const uint8_t functions[] = {0x00, 0x01, 0x02, 0x03};
  EXPECT_EQ(screen_vga().function_select(), functions[c.code - 32]);
  // Planes are drawn one at a time in rising order, so the mask keeps the last one's bit: first =
  // 1 with two planes leaves 1 << 2 = 0x04.
  EXPECT_EQ(screen_vga().map_mask(), 1 << (c.first + c.planes - 1));
}

std::string logic_case_name(const ::testing::TestParamInfo<LogicCase>& info) {
  const char* const names[] = {"replace", "and", "or", "xor"};
  return std::string(names[info.param.code - 32]) + "_from_plane_" + std::to_string(info.param.first) + "_" +
         std::to_string(info.param.planes) + "_planes";
}

INSTANTIATE_TEST_SUITE_P(Table, LogicDraw, ::testing::ValuesIn(logic_cases()), logic_case_name);

class Codes : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_pc(0x03);
    // Attached after fresh_pc, so `seen` holds only what happens from here on and the event counts
    // in the tests start from zero.
    pc::machine().observers.attach(&seen);
  }
  pc_test::RecordingObserver seen;
};

Bytes test_palette() {
  Bytes p;
  // 5 has no factor in common with 64, so the 48 values all differ and stay within the DAC's 0 to
  // 63. Swapped components or a shifted colour would be noticed.
  for (int i = 0; i < 48; ++i) p.push_back(static_cast<uint8_t>((i * 5 + 3) % 64));
  return p;
}

TEST_F(Codes, SetModeLoadsThePaletteOneRegisterAtATime) {
  const Bytes palette = test_palette();
  const Bytes frame = full_frame(1, 4, 0, {}, &palette);
  // A narrowed bit mask is set beforehand so that the 0xFF read at the end proves that the mode
  // set opened it again.
  set_bit_mask(0x0F);
  EXPECT_EQ(call(frame, 16), 0);
  EXPECT_EQ(pc::machine().video_bios.mode, 0x12);
  ASSERT_EQ(seen.of("mode").size(), 1u);
  const auto palette_writes = seen.of("palette"), dac_writes = seen.of("dac");
  ASSERT_EQ(palette_writes.size(), 16u);
  ASSERT_EQ(dac_writes.size(), 16u);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(palette_writes[i].a, i);
    EXPECT_EQ(palette_writes[i].b, i);
    EXPECT_EQ(dac_writes[i].a, i);
    EXPECT_EQ(dac_writes[i].b, palette[3 * i]);
    EXPECT_EQ(dac_writes[i].c, palette[3 * i + 1]);
    EXPECT_EQ(dac_writes[i].d, palette[3 * i + 2]);
  }
  // Register and DAC writes alternate: palette register i, then colour i.
  size_t p = 0;
  // `p` moves on only at a DAC write, so palette register i + 1 may not be written before colour
  // i. Together with the counts of 16 this forces strict alternation.
  for (const pc_test::Event& e : seen.events) {
    if (e.kind == "palette") {
      EXPECT_EQ(e.a, static_cast<int>(p));
    } else if (e.kind == "dac") {
      EXPECT_EQ(e.a, static_cast<int>(p++));
    }
  }
  EXPECT_EQ(screen_vga().bit_mask(), 0xFF);
}

TEST_F(Codes, SetModeWithoutAPaletteKeepsTheBiosColours) {
  const Bytes frame = full_frame(0, 4, 0, {});
  EXPECT_EQ(call(frame, 16), 0);
  EXPECT_EQ(pc::machine().video_bios.mode, 0x10);
  EXPECT_TRUE(seen.of("palette").empty());
  EXPECT_TRUE(seen.of("dac").empty());
  // The BIOS defaults are not 0 to 15 in order: register 6 holds 0x14, which gives brown (red 42,
  // green 21), and the bright colours start at 0x38.
  const uint8_t ega[16] = {0, 1, 2, 3, 4, 5, 0x14, 7, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(screen_vga().palette(i), ega[i]);
  EXPECT_EQ(screen_vga().colour_of(6).r, 42);
  EXPECT_EQ(screen_vga().colour_of(6).g, 21);
}

TEST_F(Codes, LoadPaletteWithoutATagLoadsNothing) {
  const Bytes palette = test_palette();
  call(full_frame(1, 4, 0, {}, &palette), 16);
  const size_t writes = seen.events.size();
  // The palette offset of the frame before is not this frame's palette.
  EXPECT_EQ(call(full_frame(1, 4, 0, Bytes(80, 0x3F)), 19), 0);
  EXPECT_EQ(seen.events.size(), writes);
  EXPECT_EQ(call(full_frame(1, 4, 0, {}, &palette), 19), 0);
  EXPECT_EQ(seen.of("dac").size(), 32u);
}

TEST_F(Codes, PaletteRunningPastTheFrameLoadsItsWholeTriplesOnly) {
  // Offset 14 is 6 + 2 * 4, the byte right after the header. Ten bytes follow: the third triple is
  // 7, 8, 9, and the tenth byte starts a colour that must not be loaded, nor its palette register
  // written.
  Bytes frame = header(0, 0, 2, {0x100, 1, 0x105, 14});
  for (int i = 0; i < 10; ++i) frame.push_back(static_cast<uint8_t>(i + 1));  // three triples and a bit
  EXPECT_EQ(call(frame, 19), 0);
  const auto dac_writes = seen.of("dac");
  ASSERT_EQ(dac_writes.size(), 3u);
  EXPECT_EQ(dac_writes[2].a, 2);
  EXPECT_EQ(dac_writes[2].b, 7);
  EXPECT_EQ(seen.of("palette").size(), 3u);
  // A palette offset past the end loads nothing.
  EXPECT_EQ(call(header(0, 0, 1, {0x105, 5000}), 19), 0);
  EXPECT_EQ(seen.of("dac").size(), 3u);
}

TEST_F(Codes, ClearWritesTheClearSizeThroughTheFunctionInForce) {
  struct Case {
    uint16_t record;
    // The 350-line mode clears 32,768 bytes, more than its 28,000-byte plane, while the 480-line
    // mode clears exactly one plane.
    uint32_t clear_size;
  } cases[] = {{0, 32768}, {1, 38400}};
  for (const Case& c : cases) {
    const Bytes frame = full_frame(c.record, 4, 0, {});
    call(frame, 16);
    fill_pattern(40000);
    const auto before = all_planes();
    // Both masks are narrowed first, since a clear that relied on them as they stood would leave
    // three planes and half of the bits untouched.
    set_map_mask(0x01);
    set_bit_mask(0x0F);
    EXPECT_EQ(call(frame, 17), 0);
    EXPECT_EQ(screen_vga().planes_at(0), 0u);
    EXPECT_EQ(screen_vga().planes_at(static_cast<uint16_t>(c.clear_size - 1)), 0u);
    EXPECT_EQ(screen_vga().planes_at(static_cast<uint16_t>(c.clear_size)), before[c.clear_size]);
    EXPECT_EQ(screen_vga().map_mask(), 0x0F);
    EXPECT_EQ(screen_vga().bit_mask(), 0xFF);
  }
}

TEST_F(Codes, ClearAfterAnXorDrawNeedsTheWriteStateReset) {
  const Bytes frame = full_frame(1, 4, 0, runs_of(0x0F, 4 * plane_480));
  call(frame, 16);
  into_retrace();
  call(frame, 35);
  EXPECT_EQ(screen_vga().function_select(), 3);
  // A VGA read latches all four planes at once, and zero XORed with the latches writes the latched
  // bytes out again, so this clear fills the screen with old data.
  call(frame, 17);
  // XOR of zeros with the latches of the last byte read: not a clear.
  EXPECT_NE(screen_vga().planes_at(100), 0u);
  // With the function back at replace, the same clear code now writes real zeros up to the last
  // byte of the plane.
  EXPECT_EQ(call(frame, 18), 0);
  EXPECT_EQ(screen_vga().function_select(), 0);
  EXPECT_EQ(screen_vga().map_mask(), 0x0F);
  call(frame, 17);
  EXPECT_EQ(screen_vga().planes_at(100), 0u);
  EXPECT_EQ(screen_vga().planes_at(38399), 0u);
}

TEST_F(Codes, A640x350FrameFillsTheMode10hScreen) {
  Bytes data;
  for (int p = 0; p < 4; ++p)
    data = data + runs_of(static_cast<uint8_t>(p == 1 || p == 3 ? 0xFF : 0), plane_350);
  const Bytes frame = full_frame(0, 4, 0, data);
  call(frame, 16);
  fill_pattern(40000);
  call(frame, 18);
  into_retrace();
  // The clear reaches past the 28,000 bytes drawn next, which is why byte 28,000 is expected to be
  // zero and not pattern.
  call(frame, 17);
  EXPECT_EQ(call(frame, 32), 0);
  // Plane 3 is the top byte, so 0xFF00FF00 means planes 3 and 1 are set: 8 + 2 = colour 10.
  EXPECT_EQ(screen_vga().planes_at(plane_350 - 1), 0xFF00FF00u);
  EXPECT_EQ(screen_vga().planes_at(plane_350), 0u) << "cleared, not drawn";
  pc::Picture picture;
  pc::render_screen(pc::machine(), picture);
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 350);
  // Colour 10 with the EGA palette: light green.
  for (uint32_t rgb : {picture.rgb.front(), picture.rgb.back()}) EXPECT_EQ(rgb, 0x55FF55u);
}

}  // namespace
