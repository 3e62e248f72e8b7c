// Frames that lie about their length: every code on frames cut short at
// many lengths, tags, offsets and counts that point past the end, no-op
// floods and huge plane counts, each frame flush against memory no read may
// touch. And the wait for the vertical retrace.
#include <gtest/gtest.h>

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

struct HostileCase {
  std::string name;
  Bytes bytes;
};

std::vector<HostileCase> hostile_cases() {
  std::vector<HostileCase> cases;
  const auto samples = frames::sample_frames();
  const Bytes& full = samples[0];
  const Bytes& delta = samples[1];
  // The sample's first full frame and first delta frame cut at many lengths.
  for (size_t n : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{5}, size_t{6}, size_t{9}, size_t{29},
                   size_t{30}, size_t{31}, size_t{77}, size_t{78}, size_t{79}, size_t{80}, size_t{1000},
                   full.size() / 2, full.size() - 1, full.size()})
    cases.push_back({"full_frame_cut_to_" + std::to_string(n), Bytes(full.begin(), full.begin() + n)});
  for (size_t n :
       {size_t{26}, size_t{27}, size_t{28}, size_t{29}, size_t{500}, delta.size() - 1, delta.size()})
    cases.push_back({"delta_frame_cut_to_" + std::to_string(n), Bytes(delta.begin(), delta.begin() + n)});
  // The delta part alone, cut.
  cases.push_back({"delta_part_cut", Bytes(delta.begin() + 26, delta.begin() + 600)});
  cases.push_back({"tag_count_65535", header(0, 0, 0xFFFF, {0x101, 4, 0x106})});
  cases.push_back(
      {"plane_offset_at_the_end", header(0, 0, 5, {0x100, 1, 0x101, 4, 0x102, 0, 0x103, 0, 0x104, 26})});
  cases.push_back({"plane_offset_past_the_end",
                   header(0, 0, 5, {0x100, 1, 0x101, 4, 0x102, 0, 0x103, 0, 0x104, 0xFFFF})});
  for (uint16_t at : {27, 30, 31, 40})
    cases.push_back({"palette_at_" + std::to_string(at) + "_of_40",
                     header(0, 0, 3, {0x100, 1, 0x103, 0, 0x105, at}) + Bytes(16, 0x21)});
  cases.push_back({"palette_offset_past_the_end", header(0, 0, 1, {0x105, 0xFFFF})});
  cases.push_back({"no_op_flood", full_frame(1, 4, 0, Bytes(70000, 0x80))});
  cases.push_back({"literal_announced_256", full_frame(1, 4, 0, Bytes{0x00, 1, 2, 3})});
  cases.push_back({"run_without_value", full_frame(1, 4, 0, Bytes{0x81})});
  cases.push_back({"65535_planes_without_a_mode",
                   header(0, 0, 4, {0x101, 0xFFFF, 0x102, 0, 0x103, 0, 0x104, 22}) + Bytes(8, 0x81)});
  cases.push_back({"65535_planes", full_frame(1, 0xFFFF, 0, Bytes(300, 0x90))});
  cases.push_back({"first_plane_65535", full_frame(1, 4, 0xFFFF, Bytes(300, 0x90))});
  cases.push_back({"long_skips_only", Bytes{0, 0} + Bytes(5000, 0x80)});
  cases.push_back({"delta_tags_run_past_the_end", Bytes{0xFF, 0xFF, 0x01, 0x01, 4}});
  cases.push_back({"mode_record_255", header(0, 0, 1, {0x100, 0xFF})});
  Bytes every_byte;
  for (int i = 0; i < 4096; ++i) every_byte.push_back(static_cast<uint8_t>(i * 73 + (i >> 8)));
  cases.push_back({"scrambled_bytes", every_byte});
  cases.push_back({"scrambled_after_a_header",
                   header(0, 0, 5, {0x100, 0, 0x101, 4, 0x102, 0, 0x103, 0, 0x104, 26}) + every_byte});
  return cases;
}

class Hostile : public ::testing::TestWithParam<HostileCase> {
 protected:
  void SetUp() override { fresh_pc(); }
};

TEST_P(Hostile, EveryCodeReadsOnlyTheFramesBytes) { every_code_on(GetParam().bytes); }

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
