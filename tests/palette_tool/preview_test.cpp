// preview: a frame made by the frame tool, drawn with a record's colours,
// read back with libpng: the registers the record names show its colours as
// hlsdac gives them, the others the frame's own, in both of the frame
// module's modes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/png_writer.h"
#include "tool_fixture.h"

using tool_test::Scratch;
using tool_test::ToolRun;

namespace {

// The sixteen EGA colours in 8 bits: each the display's form of a 6-bit
// value, so a frame's palette holds them exactly.
const uint32_t stripe_colours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                     0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                     0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

struct Mode {
  const char* label;
  int height;
  const char* mode_record;
};

class Preview : public ::testing::TestWithParam<Mode> {};

TEST_P(Preview, NamedRegistersShowTheRecordAndTheOthersTheFrame) {
  const Mode& mode = GetParam();
  Scratch s;
  s.put("BESTHUES", support::read_file(std::string(SOURCE_DIR) + "/data/BESTHUES"));
  // Sixteen stripes of 40 pixels, colour value i in stripe i.
  std::vector<uint32_t> rgb;
  for (int y = 0; y < mode.height; ++y)
    for (int x = 0; x < 640; ++x) rgb.push_back(stripe_colours[x / 40]);
  std::string error;
  ASSERT_TRUE(host::write_png(s.path("stripes.png"), 640, mode.height, rgb, error)) << error;
  const auto encoded =
      support::run_program(std::string(BUILD_DIR) + "/frames",
                           {"encode", "stripes.png", "STRIPES.SNP", "--mode", mode.mode_record}, s.dir);
  ASSERT_EQ(encoded.status, 0) << encoded.err;

  const ToolRun r = s.tool({"preview", "BESTHUES", "--record", "4", "STRIPES.SNP", "-o", "out.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<int> vga6 =
      tool_test::vga6_of_json(s.tool({"export", "BESTHUES", "--record", "4", "--format", "json"}).out);
  ASSERT_EQ(vga6.size(), 14u * 3);

  int width = 0, height = 0;
  std::vector<uint32_t> shown;
  ASSERT_TRUE(host::read_png(s.path("out.png"), width, height, shown, error)) << error;
  ASSERT_EQ(width, 640);
  ASSERT_EQ(height, mode.height);
  for (int stripe = 0; stripe < 16; ++stripe) {
    SCOPED_TRACE("stripe " + std::to_string(stripe));
    uint32_t expected = stripe_colours[stripe];
    if (stripe >= 1 && stripe <= 14) {
      const int* c = &vga6[3 * (stripe - 1)];
      expected = static_cast<uint32_t>((c[0] * 255 + 31) / 63) << 16 |
                 static_cast<uint32_t>((c[1] * 255 + 31) / 63) << 8 |
                 static_cast<uint32_t>((c[2] * 255 + 31) / 63);
    }
    for (int y : {0, mode.height / 2, mode.height - 1})
      EXPECT_EQ(shown[y * 640 + stripe * 40 + 20], expected) << y;
  }
  // "-o -" writes the same picture to standard output.
  const ToolRun to_stdout = s.tool({"preview", "BESTHUES", "--record", "4", "STRIPES.SNP", "-o", "-"});
  ASSERT_EQ(to_stdout.status, 0) << to_stdout.err;
  EXPECT_EQ(to_stdout.out, support::read_file(s.path("out.png")));
  EXPECT_FALSE(support::exists(s.path("-")));
}
INSTANTIATE_TEST_SUITE_P(Modes, Preview,
                         ::testing::Values(Mode{"mode_12h_640x480", 480, "1"},
                                           Mode{"mode_10h_640x350", 350, "0"}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
