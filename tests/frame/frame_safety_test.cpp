// Frames that lie about their length: every code on frames cut short at
// many lengths, tags, offsets and counts that point past the end, no-op
// floods and huge plane counts, each frame flush against memory no read may
// touch. And the wait for the vertical retrace.
#include <gtest/gtest.h>

#include <functional>

#include "apps/frames/sample.h"
#include "tests/frame/frame_fixture.h"

namespace {

using namespace frame_test;

std::vector<uint16_t> every_code() {
  std::vector<uint16_t> codes;
  for (uint16_t c = 0; c <= 40; ++c) codes.push_back(c);
  for (uint16_t c : {99, 0x100, 0x7FFF, 0xFFFF}) codes.push_back(c);
  return codes;
}

// Every code on `bytes`, first as a full frame's state left it, then after
// a header that makes the draws delta draws. Returns nothing: the test is
// that it comes back, reading nothing past the end.
void every_code_on(const Bytes& bytes) {
  GuardedBytes guarded(bytes);
  ASSERT_TRUE(guarded.ok());
  const Bytes full_state = header(0, 0, 4, {0x100, 1, 0x101, 4, 0x102, 0, 0x103, 0});
  const Bytes delta_state = delta_header(1, 4, 0);
  for (const Bytes* state : {&full_state, &delta_state}) {
    for (uint16_t code : every_code()) {
      call(*state, frame::query_kind);
      const uint16_t result = frame_display(guarded.far(), code);
      if (code == frame::query_has_palette) {
        EXPECT_LE(result, 2u);
      } else if (code >= 10 && code <= 15) {
        EXPECT_TRUE(result == 1 || result == 2 || result == 99) << result;
      }
    }
  }
}

// A case holds the recipe of its bytes, not the bytes: the table is built
// whenever the test program starts, once for every case that ctest runs, so
// it must cost nothing. Each case makes its bytes inside its own test.
struct HostileCase {
  std::string name;
  std::function<Bytes()> make;
};

// The sample's first full frame and first delta frame, drawn on first use
// and then kept for the rest of the process.
const Bytes& sample_frame(int k) {
  static const std::vector<Bytes> samples = frames::sample_frames(2);
  return samples.at(k);
}

// Sample frame `k` cut to the length that `length` gives for it.
HostileCase sample_cut(const std::string& name, int k, const std::function<size_t(const Bytes&)>& length) {
  return {name, [k, length] {
            const Bytes& b = sample_frame(k);
            return Bytes(b.begin(), b.begin() + length(b));
          }};
}

HostileCase sample_cut(const std::string& what, int k, size_t n) {
  return sample_cut(what + "_cut_to_" + std::to_string(n), k, [n](const Bytes&) { return n; });
}

size_t half(const Bytes& b) { return b.size() / 2; }
size_t all_but_one(const Bytes& b) { return b.size() - 1; }
size_t whole(const Bytes& b) { return b.size(); }

// A case of its own bytes, made when its test runs.
HostileCase made(const std::string& name, std::function<Bytes()> make) { return {name, std::move(make)}; }

Bytes scrambled_bytes() {
  Bytes every_byte;
  for (int i = 0; i < 4096; ++i) every_byte.push_back(static_cast<uint8_t>(i * 73 + (i >> 8)));
  return every_byte;
}

std::vector<HostileCase> hostile_cases() {
  std::vector<HostileCase> cases;
  // The sample's first full frame and first delta frame cut at many lengths.
  for (size_t n : {0, 1, 2, 3, 5, 6, 9, 29, 30, 31, 77, 78, 79, 80, 1000})
    cases.push_back(sample_cut("full_frame", 0, n));
  cases.push_back(sample_cut("full_frame_cut_to_half", 0, half));
  cases.push_back(sample_cut("full_frame_cut_to_all_but_one", 0, all_but_one));
  cases.push_back(sample_cut("full_frame_whole", 0, whole));
  for (size_t n : {26, 27, 28, 29, 500}) cases.push_back(sample_cut("delta_frame", 1, n));
  cases.push_back(sample_cut("delta_frame_cut_to_all_but_one", 1, all_but_one));
  cases.push_back(sample_cut("delta_frame_whole", 1, whole));
  // The delta part alone, cut.
  cases.push_back(made("delta_part_cut", [] {
    const Bytes& delta = sample_frame(1);
    return Bytes(delta.begin() + 26, delta.begin() + 600);
  }));
  cases.push_back(made("tag_count_65535", [] { return header(0, 0, 0xFFFF, {0x101, 4, 0x106}); }));
  cases.push_back(made("plane_offset_at_the_end", [] {
    return header(0, 0, 5, {0x100, 1, 0x101, 4, 0x102, 0, 0x103, 0, 0x104, 26});
  }));
  cases.push_back(made("plane_offset_past_the_end", [] {
    return header(0, 0, 5, {0x100, 1, 0x101, 4, 0x102, 0, 0x103, 0, 0x104, 0xFFFF});
  }));
  for (uint16_t at : {27, 30, 31, 40})
    cases.push_back(made("palette_at_" + std::to_string(at) + "_of_40", [at] {
      return header(0, 0, 3, {0x100, 1, 0x103, 0, 0x105, at}) + Bytes(16, 0x21);
    }));
  cases.push_back(made("palette_offset_past_the_end", [] { return header(0, 0, 1, {0x105, 0xFFFF}); }));
  cases.push_back(made("no_op_flood", [] { return full_frame(1, 4, 0, Bytes(70000, 0x80)); }));
  cases.push_back(made("literal_announced_256", [] { return full_frame(1, 4, 0, Bytes{0x00, 1, 2, 3}); }));
  cases.push_back(made("run_without_value", [] { return full_frame(1, 4, 0, Bytes{0x81}); }));
  cases.push_back(made("65535_planes_without_a_mode", [] {
    return header(0, 0, 4, {0x101, 0xFFFF, 0x102, 0, 0x103, 0, 0x104, 22}) + Bytes(8, 0x81);
  }));
  cases.push_back(made("65535_planes", [] { return full_frame(1, 0xFFFF, 0, Bytes(300, 0x90)); }));
  cases.push_back(made("first_plane_65535", [] { return full_frame(1, 4, 0xFFFF, Bytes(300, 0x90)); }));
  cases.push_back(made("long_skips_only", [] { return Bytes{0, 0} + Bytes(5000, 0x80); }));
  cases.push_back(made("delta_tags_run_past_the_end", [] { return Bytes{0xFF, 0xFF, 0x01, 0x01, 4}; }));
  cases.push_back(made("mode_record_255", [] { return header(0, 0, 1, {0x100, 0xFF}); }));
  cases.push_back(made("scrambled_bytes", scrambled_bytes));
  cases.push_back(made("scrambled_after_a_header", [] {
    return header(0, 0, 5, {0x100, 0, 0x101, 4, 0x102, 0, 0x103, 0, 0x104, 26}) + scrambled_bytes();
  }));
  return cases;
}

class Hostile : public ::testing::TestWithParam<HostileCase> {
 protected:
  void SetUp() override { fresh_pc(); }
};

TEST_P(Hostile, EveryCodeReadsOnlyTheFramesBytes) { every_code_on(GetParam().make()); }

INSTANTIATE_TEST_SUITE_P(Table, Hostile, ::testing::ValuesIn(hostile_cases()),
                         [](const auto& info) { return info.param.name; });

// PC time moves as the program runs, so the wait reads the status until
// the next retrace comes. (A status that never changes, as on a clock that
// stands still, ends the wait as well, after a bounded number of reads.)
TEST(Retrace, DrawStartsInTheNextRetrace) {
  fresh_pc();
  pc::Machine& m = pc::machine();
  while (m.in_vertical_retrace()) m.clock.advance_us(10);
  const uint64_t start_ns = m.clock.now_ns();
  const Bytes frame = full_frame(1, 1, 0, runs_of(0x3C, 38400));
  call(frame, frame::query_kind);
  EXPECT_EQ(call(frame, 32), 0);
  EXPECT_TRUE(m.in_vertical_retrace());
  // 60 frames a second in mode 12h, 1.4 ms of them the retrace.
  EXPECT_GT(m.clock.now_ns() - start_ns, 15000000u);
  EXPECT_LT(m.clock.now_ns() - start_ns, 16700000u);
  EXPECT_EQ(screen_vga().plane_byte(0, 0), 0x3C);
  EXPECT_EQ(screen_vga().plane_byte(0, 38399), 0x3C);
  // A delta draw as well.
  while (m.in_vertical_retrace()) m.clock.advance_us(10);
  call(delta_header(1, 1, 0), frame::query_kind);
  EXPECT_EQ(call(Bytes{0, 0, 0, 0x81, 0x3C}, 32), 0);
  EXPECT_TRUE(m.in_vertical_retrace());
  EXPECT_EQ(screen_vga().plane_byte(0, 0), 0);
}

// A processor wired to no clock: PC time stands still and the status never
// changes. Both the full and the delta draw give up the wait after their
// bounded reads and draw all the same.
TEST(Retrace, AClockThatStandsStillEndsTheWait) {
  struct Case {
    const char* name;
    Bytes header;
    Bytes draw;
    uint8_t first_byte;
  };
  const Case cases[] = {
      {"full", full_frame(1, 1, 0, runs_of(0x5A, 38400)), full_frame(1, 1, 0, runs_of(0x5A, 38400)), 0x5A},
      {"delta", delta_header(1, 1, 0), Bytes{0, 0, 0, 0x81, 0x3C}, 0x3C},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_pc();
    pc::Machine& m = pc::machine();
    while (m.in_vertical_retrace()) m.clock.advance_us(10);
    call(c.header, frame::query_kind);
    m.cpu.reset(nullptr);
    const uint64_t start_ns = m.clock.now_ns();
    EXPECT_EQ(call(c.draw, 32), 0);
    EXPECT_EQ(m.clock.now_ns(), start_ns);
    EXPECT_FALSE(m.in_vertical_retrace());
    EXPECT_EQ(screen_vga().plane_byte(0, 0), c.first_byte);
    m.cpu.reset(&m, m.options().cpu_speed);
  }
}

TEST(Retrace, DrawInsideARetraceStartsAtOnce) {
  fresh_pc();
  pc::Machine& m = pc::machine();
  const uint64_t start_ns = m.clock.now_ns();
  const Bytes frame = full_frame(1, 1, 0, runs_of(0x42, 38400));
  call(frame, frame::query_kind);
  EXPECT_EQ(call(frame, 34), 0);
  EXPECT_LT(m.clock.now_ns() - start_ns, 100000u);
  EXPECT_EQ(screen_vga().plane_byte(0, 100), 0x42);
}

}  // namespace
