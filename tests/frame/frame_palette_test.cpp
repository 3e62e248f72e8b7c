// The palette companion: mode 0 records without touching the hardware, mode
// 1 clears and reloads only when the palette changed, other modes return
// themselves, and frames without a palette (or with one that runs past
// their end) with the reset switch off and on.
#include <gtest/gtest.h>

#include "console/frame_palette.h"
#include "tests/frame/frame_fixture.h"
#include "tests/pc/machine_test_support.h"

namespace {

using namespace frame_test;

// The result is 48 bytes, three for each of 16 colours, and the remainder by 64 keeps them within
// the DAC's six bits. Equal seeds give equal palettes, while seeds 1 and 2 differ in every byte:
// the first is 13 for one and 26 for the other.
Bytes palette_of_seed(int seed) {
  Bytes p;
  for (int i = 0; i < 48; ++i) p.push_back(static_cast<uint8_t>((i * 7 + seed * 13) % 64));
  return p;
}

class SyncPalette : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_pc();
    std::memset(saved_palette, 0, sizeof saved_palette);
    palette_reset_switch = 0;
    current_palette_ptr = FarPtr{};
    // Frames 0 and 1 carry equal palettes at different addresses, and frame 2 a different one, so
    // a test can tell a comparison of bytes from one of pointers.
    for (int seed : {1, 1, 2}) {
      const Bytes palette = palette_of_seed(seed);
      frames.push_back(full_frame(1, 4, 0, {}, &palette));
    }
    frames.push_back(full_frame(1, 4, 0, {}));  // 3: no palette
    // 4: a palette tag whose 48 bytes run past the frame's end.
    frames.push_back(header(0, 0, 2, {0x100, 1, 0x105, 10}) + Bytes(20, 0x11));
    for (const Bytes& f : frames) table.push_back(far(f));
    // Taken only once the table is full, since a later push_back could move its storage. The
    // entries point into the bytes that frames owns, so those must stay unchanged too.
    frame_table = table.data();
    pc::machine().observers.attach(&seen);
  }
  // The globals outlive the fixture, and frame_table would otherwise point into a destroyed
  // vector.
  void TearDown() override {
    frame_table = nullptr;
    palette_reset_switch = 0;
  }
  size_t dac_writes() const { return seen.of("dac").size(); }
  // The palette follows 6 header bytes and six tags of 4 bytes each, 6 + 24 = 30. This holds for
  // frames 0 to 2 only.
  const uint8_t* palette_in(int k) const { return frames[k].data() + 30; }

  std::vector<Bytes> frames;
  std::vector<FarPtr> table;
  pc_test::RecordingObserver seen;
};

TEST_F(SyncPalette, ModeZeroRecordsWithoutTouchingTheHardware) {
  fill_pattern(38400);
  const auto before = all_planes();
  EXPECT_EQ(sync_frame_palette(0, 0), 0);
  EXPECT_EQ(std::memcmp(saved_palette, palette_in(0), 48), 0);
  EXPECT_EQ(current_palette_ptr.address, palette_in(0));
  EXPECT_EQ(current_palette_ptr.size, 48u);
  EXPECT_EQ(dac_writes(), 0u);
  EXPECT_EQ(all_planes(), before);
}

TEST_F(SyncPalette, ModeOneReloadsOnlyWhenThePaletteChanges) {
  fill_pattern(38400);
  EXPECT_EQ(sync_frame_palette(1, 0), 0);
  // The saved palette starts as zeros, so frame 0's counts as a change; each of the 16 colours is
  // recorded as one write.
  EXPECT_EQ(dac_writes(), 16u);
  EXPECT_EQ(screen_vga().planes_at(1000), 0u) << "cleared before the reload";
  // The screen is filled again so that an unwanted second clear would show.
  fill_pattern(38400);
  // Frame 1 has the same palette: nothing happens.
  EXPECT_EQ(sync_frame_palette(1, 1), 0);
  EXPECT_EQ(dac_writes(), 16u);
  EXPECT_NE(screen_vga().planes_at(1000), 0u);
  // The published pointer moves to the new frame even when the bytes are equal and nothing is
  // reloaded.
  EXPECT_EQ(current_palette_ptr.address, palette_in(1));
  // Frame 2's differs: clear and reload.
  EXPECT_EQ(sync_frame_palette(1, 2), 0);
  EXPECT_EQ(dac_writes(), 32u);
  EXPECT_EQ(screen_vga().planes_at(1000), 0u);
  EXPECT_EQ(std::memcmp(saved_palette, palette_in(2), 48), 0);
}

TEST_F(SyncPalette, ReloadFollowsThePaletteRegisters) {
  // Colour i goes to the DAC register palette register i selects.
  sync_frame_palette(0, 0);
  // BIOS function 10h, subfunction 0, makes palette register 3 select DAC register 2Ah. Colour 3
  // starts at palette byte 3 * 3 = 9, so frame 2's bytes 9 to 11, which are 25, 32 and 39, must
  // arrive there.
  REGS r{};
  r.x.ax = 0x1000;
  r.h.bl = 3;
  r.h.bh = 0x2A;
  int86(0x10, &r, &r);
  EXPECT_EQ(sync_frame_palette(1, 2), 0);
  const pc::Rgb6 c = screen_vga().dac(0x2A);
  EXPECT_EQ(c.r, palette_in(2)[9]);
  EXPECT_EQ(c.g, palette_in(2)[10]);
  EXPECT_EQ(c.b, palette_in(2)[11]);
}

TEST_F(SyncPalette, OtherModesDoNothingAndReturnTheMode) {
  fill_pattern(38400);
  const auto before = all_planes();
  for (int16_t mode : {2, -1, 99, 0x7FFF}) EXPECT_EQ(sync_frame_palette(mode, 2), mode);
  EXPECT_EQ(dac_writes(), 0u);
  EXPECT_EQ(all_planes(), before);
  EXPECT_TRUE(is_null(current_palette_ptr));
}

struct NoPaletteCase {
  const char* name;
  int frame;
};

class SyncWithoutPalette : public SyncPalette, public ::testing::WithParamInterface<NoPaletteCase> {};

TEST_P(SyncWithoutPalette, SwitchOffLeavesEverything) {
  // Recording frame 0 first gives the saved palette and the pointer known values that a stray
  // change would disturb.
  sync_frame_palette(0, 0);
  fill_pattern(38400);
  const auto before = all_planes();
  for (int16_t mode : {0, 1}) {
    EXPECT_EQ(sync_frame_palette(mode, static_cast<uint16_t>(GetParam().frame)), 0);
    EXPECT_EQ(current_palette_ptr.address, palette_in(0));
  }
  EXPECT_EQ(std::memcmp(saved_palette, palette_in(0), 48), 0);
  EXPECT_EQ(dac_writes(), 0u);
  EXPECT_EQ(all_planes(), before);
}

TEST_P(SyncWithoutPalette, SwitchOnPublishesNullAndTouchesNothingElse) {
  sync_frame_palette(0, 0);
  palette_reset_switch = 1;
  fill_pattern(38400);
  const auto before = all_planes();
  for (int16_t mode : {0, 1}) {
    // Set again on each pass, so that the null seen after mode 1 comes from that call and not from
    // the mode 0 pass.
    current_palette_ptr = far(frames[0]);
    EXPECT_EQ(sync_frame_palette(mode, static_cast<uint16_t>(GetParam().frame)), 0);
    EXPECT_TRUE(is_null(current_palette_ptr));
  }
  EXPECT_EQ(std::memcmp(saved_palette, palette_in(0), 48), 0);
  EXPECT_EQ(dac_writes(), 0u);
  EXPECT_EQ(all_planes(), before);
  // The next frame with the recorded palette still changes nothing.
  EXPECT_EQ(sync_frame_palette(1, 1), 0);
  EXPECT_EQ(dac_writes(), 0u);
}

// The numbers index the frames built in SetUp. Frame 4 is 14 + 20 = 34 bytes long, while its
// palette would end at 10 + 48 = 58.
const NoPaletteCase no_palette_cases[] = {{"no_palette_tag", 3}, {"palette_past_the_end", 4}};

INSTANTIATE_TEST_SUITE_P(Table, SyncWithoutPalette, ::testing::ValuesIn(no_palette_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
