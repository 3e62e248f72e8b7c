// The prompts of the load and save commands in the program's own process:
// the name prompt with and without a current name, and the descriptor
// prompt for a new record and for a replaced one, as they stand on screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/display_metrics.h"
#include "files_fixture.h"
#include "palfile/palfile.h"
#include "pc/graph.h"
#include "tests/editor/editor_support.h"

using namespace editor_test;

namespace {

constexpr int down = 80;

std::vector<Step> then(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(CommandPrompts, TextsOnTheFirstRowAndTheMarkBelow) {
  const std::string rec_a = palfile_test::record("ALPHA", palfile_test::sample_palette(1));
  const std::string rec_b = palfile_test::record("BRAVO", palfile_test::sample_palette(2));
  const struct {
    const char* label;
    bool save;
    const char* current;
    std::vector<Step> keys;  // up to the prompt
    std::string prompt;
  } cases[] = {
      {"load, no current name", false, "", {}, "Enter name of pal file [] (\x11\xD9 to return): "},
      {"load, current name", false, "PAL1", {}, "Enter name of pal file [PAL1] (\x11\xD9 to accept): "},
      {"save, no current name", true, "", {}, "Enter name of pal file [] (\x11\xD9 to return): "},
      {"save, current name", true, "PAL", {}, "Enter name of pal file [PAL] (\x11\xD9 to accept): "},
      {"save, new record", true, "", keys("new\r"), "Enter palette descriptor (32 chars max): "},
      {"save, appended record", true, "", keys("pal\r10"), "Enter palette descriptor (32 chars max): "},
      {"save, replaced record", true, "", then(then(keys("pal\r11"), {ext(down)}), keys("\r")),
       "Enter palette descriptor (\x11\xD9 BRAVO): "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    palfile_test::ScratchDrive drive;
    drive.put("PAL", rec_a + rec_b);
    pc::MachineOptions options;
    options.drives['C'] = drive.dir;
    Session session(options);
    gr_setvideomode(18);
    display_type = 1;
    bool prompt_shown = false, mark_shown = false;
    session.host.add(c.keys);
    session.host.add(call([&] {
      prompt_shown = text_at(27, 3, c.prompt);
      mark_shown = text_at(28, 3, "?_");
    }));
    char returned[33] = {};
    // The keys run out at the prompt and the program ends there.
    EXPECT_EQ(session.run([&] { (c.save ? save_palette : load_palette)(c.current, returned); }), 2);
    EXPECT_TRUE(prompt_shown);
    EXPECT_TRUE(mark_shown);
    // Nothing is written before the record's name is given.
    EXPECT_EQ(drive.get("PAL"), rec_a + rec_b);
  }
}

}  // namespace
