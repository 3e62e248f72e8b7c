// The machine services: video mode read and set, the speaker tone's port
// sequence, the DAC block load through the palette registers, and the time
// of day around midnight.
#include "machine/machine_services.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "pc/machine.h"
#include "tests/support/case_names.h"
#include "tests/support/video_bios.h"

namespace {

class MachineServices : public ::testing::Test {
 protected:
  void SetUp() override { pc::machine().reset(); }
  void TearDown() override { pc::machine().observers.clear(); }
};

// ---------------------------------------------------------------------------
// Video mode.

struct ModeCase {
  int16_t argument;
  int16_t reported;  // what get_video_mode gives afterwards
};

class VideoMode : public MachineServices, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(VideoMode, SetUsesTheLowByteAndGetSignExtends) {
  set_video_mode(GetParam().argument);
  EXPECT_EQ(get_video_mode(), GetParam().reported);
  EXPECT_EQ(pc::machine().video_bios.mode, GetParam().reported & 0x7F);
}

INSTANTIATE_TEST_SUITE_P(Table, VideoMode,
                         ::testing::Values(ModeCase{18, 18}, ModeCase{3, 3}, ModeCase{19, 19},
                                           ModeCase{0x0112, 18},                       // high byte ignored
                                           ModeCase{static_cast<int16_t>(0xFF03), 3},  // negative, low byte 3
                                           ModeCase{0x0092, -110},                     // bit 7 kept: 92h
                                           ModeCase{static_cast<int16_t>(0xFF92), -110}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) {
                           return "set_" + support::hex(static_cast<uint16_t>(info.param.argument), 4) +
                                  "_reads_" + support::number_name(info.param.reported);
                         });

TEST_F(MachineServices, ModeFromGetRestoresTheReportedByteBitSevenIncluded) {
  set_video_mode(0x92);
  const int16_t saved = get_video_mode();
  ASSERT_LT(saved, 0);
  set_video_mode(3);
  ASSERT_EQ(get_video_mode(), 3);
  set_video_mode(saved);
  EXPECT_EQ(get_video_mode(), saved);
}

TEST_F(MachineServices, StartsInTextModeThree) { EXPECT_EQ(get_video_mode(), 3); }

// ---------------------------------------------------------------------------
// Speaker tone.

class SpeakerRecorder : public pc::MachineObserver {
 public:
  void speaker_opened(uint16_t divisor, uint64_t) override { opened.push_back(divisor); }
  void speaker_closed(uint16_t divisor, uint64_t, uint64_t) override { closed.push_back(divisor); }
  std::vector<uint16_t> opened, closed;
};

struct ToneCase {
  uint16_t divisor;
  uint32_t count;
};

class SpeakerTone : public MachineServices, public ::testing::WithParamInterface<ToneCase> {};

TEST_P(SpeakerTone, SoundsOneStretchAtTheDivisor) {
  SpeakerRecorder recorder;
  pc::machine().observers.attach(&recorder);
  EXPECT_EQ(speaker_tone(GetParam().divisor, GetParam().count), 0);
  const pc::PitSpeaker& speaker = pc::machine().pit_speaker;
  ASSERT_EQ(speaker.stretches().size(), 1u);
  EXPECT_EQ(speaker.stretches()[0].divisor, GetParam().divisor);
  EXPECT_LE(speaker.stretches()[0].open_us, speaker.stretches()[0].close_us);
  EXPECT_FALSE(speaker.sounding());
  // The divisor was loaded before the gate opened.
  EXPECT_EQ(recorder.opened, std::vector<uint16_t>{GetParam().divisor});
  EXPECT_EQ(recorder.closed, std::vector<uint16_t>{GetParam().divisor});
}

INSTANTIATE_TEST_SUITE_P(Table, SpeakerTone,
                         ::testing::Values(ToneCase{1193, 1},        // one pass
                                           ToneCase{0x1234, 0},      // 65536 passes
                                           ToneCase{0x00FF, 1000},   // high byte 0
                                           ToneCase{0xFF00, 70000},  // low byte 0, count > 16 bits
                                           ToneCase{0, 5}),          // divisor 0: 65536
                         [](const ::testing::TestParamInfo<ToneCase>& info) {
                           return "divisor_" + support::hex(info.param.divisor, 4) + "_count_" +
                                  std::to_string(info.param.count);
                         });

class SpeakerPort : public MachineServices, public ::testing::WithParamInterface<uint8_t> {};

TEST_P(SpeakerPort, Port61IsRestoredExactly) {
  pc::machine().pit_speaker.set_port61_for_test(GetParam());
  speaker_tone(2000, 10);
  EXPECT_EQ(pc::machine().pit_speaker.port61(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Values, SpeakerPort,
                         ::testing::Values(0x00, 0x30, 0x01, 0x02, 0x03, 0xFC, 0xA5, 0x5A, 0xFD, 0xFF),
                         [](const ::testing::TestParamInfo<uint8_t>& info) {
                           return "port61_" + support::hex(info.param);
                         });

TEST_F(MachineServices, ToneFromAQuietSpeakerWhoseGateWasHalfOpenStaysOneStretch) {
  // Bit 0 set alone does not sound; the tone opens both bits and puts bit 0
  // back on its own.
  pc::machine().pit_speaker.set_port61_for_test(0x31);
  speaker_tone(3000, 3);
  EXPECT_EQ(pc::machine().pit_speaker.stretches().size(), 1u);
  EXPECT_FALSE(pc::machine().pit_speaker.sounding());
  EXPECT_EQ(pc::machine().pit_speaker.port61(), 0x31);
}

// ---------------------------------------------------------------------------
// DAC block.

using support::point_palette_register;

std::array<uint8_t, 48> numbered_block() {
  std::array<uint8_t, 48> block{};
  for (int r = 0; r < 16; ++r) {
    block[3 * r] = static_cast<uint8_t>(r);
    block[3 * r + 1] = static_cast<uint8_t>(20 + r);
    block[3 * r + 2] = static_cast<uint8_t>(63 - r);
  }
  return block;
}

TEST_F(MachineServices, DacBlockFollowsThePaletteRegistersHigherNumberedWins) {
  set_video_mode(18);
  point_palette_register(2, 40);
  point_palette_register(9, 40);
  std::array<uint8_t, 16> palette_before{};
  for (int r = 0; r < 16; ++r) palette_before[r] = pc::machine().vga.palette(r);
  const pc::Rgb6 dac2_before = pc::machine().vga.dac(2);

  const std::array<uint8_t, 48> block = numbered_block();
  load_dac_block(block.data());

  const pc::Vga& vga = pc::machine().vga;
  for (int r = 0; r < 16; ++r) EXPECT_EQ(vga.palette(r), palette_before[r]) << "palette " << r;
  // Palette registers 2 and 9 share DAC register 40: 9 was written last.
  EXPECT_EQ(vga.dac(40).r, 9);
  EXPECT_EQ(vga.dac(40).g, 29);
  EXPECT_EQ(vga.dac(40).b, 54);
  // Every other colour value shows its own triple.
  for (int r = 0; r < 16; ++r) {
    if (r == 2) continue;
    const pc::Rgb6 c = vga.colour_of(r);
    EXPECT_EQ(c.r, block[3 * r]) << "colour value " << r;
    EXPECT_EQ(c.g, block[3 * r + 1]) << "colour value " << r;
    EXPECT_EQ(c.b, block[3 * r + 2]) << "colour value " << r;
  }
  // DAC register 2, which no palette register selects now, is untouched.
  EXPECT_EQ(vga.dac(2).r, dac2_before.r);
  EXPECT_EQ(vga.dac(2).g, dac2_before.g);
  EXPECT_EQ(vga.dac(2).b, dac2_before.b);
}

TEST_F(MachineServices, DacBlockUsesTheModeDefaultMapping) {
  // Mode 18's palette register 6 selects DAC register 20 and 8 to 15 select
  // 56 to 63: the block lands there, indexed by palette register.
  set_video_mode(18);
  const std::array<uint8_t, 48> block = numbered_block();
  load_dac_block(block.data());
  const pc::Vga& vga = pc::machine().vga;
  EXPECT_EQ(vga.dac(20).r, 6);
  EXPECT_EQ(vga.dac(20).g, 26);
  EXPECT_EQ(vga.dac(56).r, 8);
  EXPECT_EQ(vga.dac(63).b, 63 - 15);
}

// ---------------------------------------------------------------------------
// Time of day.

struct Clock4 {
  int16_t h, m, s, hh;
};

Clock4 read_clock() {
  Clock4 t{-1, -1, -1, -1};
  get_time_of_day(&t.h, &t.m, &t.s, &t.hh);
  return t;
}

TEST(TimeOfDay, RunsThroughMidnightToZero) {
  pc::MachineOptions options;
  options.start_ms_of_day = 86399500u;  // 23:59:59.50
  pc::machine().reset(options);

  const Clock4 before = read_clock();
  EXPECT_EQ(before.h, 23);
  EXPECT_EQ(before.m, 59);
  EXPECT_EQ(before.s, 59);
  // Hundredths come from whole ticks: 23:59:59.50 lies in the tick that
  // began at 23:59:59.468.
  EXPECT_EQ(before.hh, 46);

  pc::machine().clock.advance_us(1000000);  // 00:00:00.50
  const Clock4 after = read_clock();
  EXPECT_EQ(after.h, 0);
  EXPECT_EQ(after.m, 0);
  EXPECT_EQ(after.s, 0);
  // The BIOS day of 1800B0h ticks ends 0.147 s before the clock's midnight,
  // so a second later the count is 0.647 s into the new day: in tick 11,
  // which began at 0.604 s.
  EXPECT_EQ(after.hh, 60);
}

TEST(TimeOfDay, ReadingsWithinOneTickAreEqualAndHighBytesZero) {
  pc::MachineOptions options;
  options.start_ms_of_day = 13u * 3600000u + 27u * 60000u + 45500u;  // 13:27:45.50
  pc::machine().reset(options);
  const Clock4 a = read_clock();
  pc::machine().clock.advance_us(10000);
  const Clock4 b = read_clock();
  EXPECT_EQ(a.h, 13);
  EXPECT_EQ(a.m, 27);
  EXPECT_EQ(a.s, 45);
  // 13:27:45.50 lies in the tick that began at 13:27:45.460; 10 ms later
  // the same tick is still running, so the reading has not moved.
  EXPECT_EQ(a.hh, 45);
  EXPECT_EQ(b.h, 13);
  EXPECT_EQ(b.m, 27);
  EXPECT_EQ(b.s, 45);
  EXPECT_EQ(b.hh, a.hh);
}

}  // namespace
