// The header parse and the queries: every query's value, the plane sizes of
// the two mode records, tags above 0x105 passed over as one word, and the
// statuses for a header without tags, a tag number below 0x100, codes not
// in the table, and headers cut short.
#include <gtest/gtest.h>

#include "tests/frame/frame_fixture.h"

namespace {

using namespace frame_test;

struct QueryCase {
  const char* name;
  Bytes frame;
  uint16_t code;
  uint16_t result;
};

// Mode record 1, two planes from plane 1, kind 0, planes at 200, palette at 300.
const Bytes full_header =
    header(0x1234, 0xBEEF, 6, {0x100, 1, 0x101, 2, 0x102, 1, 0x103, 0, 0x104, 200, 0x105, 300});

std::vector<QueryCase> query_cases() {
  return {
      {"header_word_0", full_header, 0, 0x1234},
      {"header_word_1", full_header, 1, 0xBEEF},
      {"mode_tag", full_header, 2, 1},
      {"planes_tag", full_header, 3, 2},
      {"first_plane_tag", full_header, 4, 1},
      {"kind_tag", full_header, 5, 0},
      {"plane_data_tag", full_header, 6, 200},
      {"has_palette", full_header, 7, 1},
      {"palette_tag", full_header, 8, 300},
      {"plane_size_record_1", full_header, 9, 38400},
      {"plane_size_record_0", header(0, 0, 1, {0x100, 0}), 9, 28000},
      {"mode_value_low_byte_names_the_record", header(0, 0, 1, {0x100, 0x0100}), 9, 28000},
      {"no_palette_tag", header(0, 0, 1, {0x100, 1}), 7, 0},
      // 0x106 takes no value: the word after it is the next tag number.
      {"tag_above_0x105_is_one_word", header(0, 0, 2, {0x106, 0x101, 3}), 3, 3},
      {"tag_0xFFFF_is_one_word", header(0, 0, 3, {0xFFFF, 0x107, 0x103, 1}), 5, 1},
      {"last_tag_value_wins", header(0, 0, 2, {0x104, 5, 0x104, 9}), 6, 9},
      {"no_tags", header(7, 8, 0, {}), 0, 1},
      {"no_tags_any_query", header(7, 8, 0, {}), 9, 1},
      {"tag_below_0x100", header(0, 0, 2, {0x101, 4, 0x0FF, 0}), 3, 2},
      {"tag_0_stops_at_once", header(0, 0, 1, {0, 0}), 0, 2},
      {"codes_10_to_15_are_refused", full_header, 10, 99},
      {"code_15_is_refused", full_header, 15, 99},
      {"codes_20_to_31_are_refused", full_header, 20, 99},
      {"code_31_is_refused", full_header, 31, 99},
      {"refused_code_parses_first", header(0, 0, 1, {0x0FF}), 12, 2},
      {"refused_code_without_tags", header(0, 0, 0, {}), 25, 1},
      // Frames that end early: no read goes past them.
      {"empty_frame", {}, 0, 1},
      {"one_byte", {0x34}, 0, 1},
      {"header_words_only", {1, 0, 2, 0}, 1, 1},
      {"tag_count_cut", {1, 0, 2, 0, 5}, 1, 1},
      {"tags_run_past_the_end", header(0, 0, 3, {0x101, 2}), 3, 2},
      {"tag_value_cut", header(0, 0, 1, {0x101}), 3, 2},
      {"odd_byte_after_the_tags", header(0, 0, 2, {0x101, 2}) + Bytes{0x01}, 3, 2},
  };
}

class Query : public ::testing::TestWithParam<QueryCase> {
 protected:
  void SetUp() override { fresh_pc(); }
};

TEST_P(Query, GivesItsValueOrStatus) {
  const QueryCase& c = GetParam();
  EXPECT_EQ(call(c.frame, c.code), c.result);
}

INSTANTIATE_TEST_SUITE_P(Table, Query, ::testing::ValuesIn(query_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

class Header : public ::testing::Test {
 protected:
  void SetUp() override { fresh_pc(); }
};

TEST_F(Header, TagsBeforeABadOneTakeEffect) {
  EXPECT_EQ(call(header(0, 0, 3, {0x101, 3, 0x104, 77, 0x50, 1}), 6), 2);
  // Query 6 of a frame that gives only tag 0x101 shows 0x104 as the bad
  // frame left it.
  EXPECT_EQ(call(header(0, 0, 1, {0x101, 1}), 6), 77);
  EXPECT_EQ(call(header(0, 0, 1, {0x102, 0}), 3), 1);
}

TEST_F(Header, TagValuesLastUntilAFrameGivesThemAgain) {
  call(full_header, 0);
  const Bytes only_kind = header(0, 0, 1, {0x103, 1});
  EXPECT_EQ(call(only_kind, 2), 1);
  EXPECT_EQ(call(only_kind, 6), 200);
  EXPECT_EQ(call(only_kind, 8), 300);
  // The has-palette flag belongs to each header alone.
  EXPECT_EQ(call(only_kind, 7), 0);
}

TEST_F(Header, HeaderWordsAreKeptEvenWithoutTags) {
  call(full_header, 0);
  EXPECT_EQ(call(header(5, 6, 0, {}), 0), 1);
  // A header without tags leaves the tag values and the plane size alone.
  EXPECT_EQ(call(header(0, 0, 1, {0x101, 1}), 9), 38400);
}

TEST_F(Header, PlaneSizeIsZeroUntilAModeIsParsed) {
  EXPECT_EQ(call(header(0, 0, 1, {0x101, 4}), 9), 0);
  EXPECT_EQ(call(header(0, 0, 1, {0x100, 0}), 9), 28000);
}

TEST_F(Header, ModeRecordOutsideTheTableKeepsTheCurrentMode) {
  EXPECT_EQ(call(header(0, 0, 1, {0x100, 0}), 9), 28000);
  EXPECT_EQ(call(header(0, 0, 1, {0x100, 2}), 2), 2);
  EXPECT_EQ(call(header(0, 0, 1, {0x100, 0xFF}), 9), 28000);
  // Code 16 then sets the current mode's video mode, 10h.
  call(header(0, 0, 1, {0x100, 7}), 16);
  EXPECT_EQ(pc::machine().video_bios.mode, 0x10);
}

TEST_F(Header, StatusCodesLeaveTheScreenAndRegistersAlone) {
  fill_pattern(38400);
  const auto before = all_planes();
  const uint8_t map = screen_vga().map_mask(), function = screen_vga().function_select();
  for (uint16_t code : {16, 17, 18, 19}) {
    EXPECT_EQ(call(header(0, 0, 0, {}), code), 1);
    EXPECT_EQ(call(header(0, 0, 1, {0x10}), code), 2);
    EXPECT_EQ(call(Bytes{}, code), 1);
  }
  EXPECT_EQ(all_planes(), before);
  EXPECT_EQ(pc::machine().video_bios.mode, 0x12);
  EXPECT_EQ(screen_vga().map_mask(), map);
  EXPECT_EQ(screen_vga().function_select(), function);
}

TEST_F(Header, ANullFrameHasNoTags) {
  EXPECT_EQ(frame_display(FarPtr{}, 0), 1);
  EXPECT_EQ(frame_display(FarPtr{}, 17), 1);
}

}  // namespace
