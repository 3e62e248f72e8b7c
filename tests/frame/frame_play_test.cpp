// The frame tool's play on the PC: the palette companion's frame table
// points into the play's own frames only while the play runs, whether it
// ends on its end key or the program is ended under it.
#include <gtest/gtest.h>

#include "apps/frames/on_pc.h"
#include "console/frame_palette.h"
#include "host/headless.h"
#include "pc/dos_process.h"
#include "tests/frame/frame_fixture.h"

namespace {

using namespace frame_test;

TEST(FramePlay, TheFrameTableIsLetGoHoweverThePlayEnds) {
  struct Case {
    const char* name;
    const char* keys;
    bool ended_by_the_host;
  };
  const Case cases[] = {{"Esc", "<Esc>", false}, {"the key script used up", "", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_pc();
    frames::session = {};
    const Bytes palette(frame::palette_bytes, 0x15);
    for (uint8_t value : {0x0F, 0xF0}) {
      frames::FrameFile file;
      file.bytes = full_frame(1, 1, 0, runs_of(value, 38400), &palette);
      frames::FrameLayout layout;
      std::string problem;
      ASSERT_TRUE(frames::check_frame(file.bytes, layout, problem)) << problem;
      frames::session.files.push_back(file);
      frames::session.layouts.push_back(layout);
    }
    host::KeyScript keys;
    std::string error;
    ASSERT_TRUE(host::parse_key_script(c.keys, keys, error)) << error;
    host::ScriptPlayer player(keys);
    host::HostOptions options;
    options.headless = true;
    const auto front_end = host::create_headless_host(options, player);
    pc::machine().host = front_end.get();
    testing::internal::CaptureStderr();
    bool ended = false;
    try {
      frames::play_program();
    } catch (const pc::ProgramExit&) {
      ended = true;
    }
    testing::internal::GetCapturedStderr();
    pc::machine().host = nullptr;
    EXPECT_EQ(ended, c.ended_by_the_host);
    EXPECT_EQ(frame_table, nullptr);
  }
  frames::session = {};
}

}  // namespace
