// Timer channel 2 and the speaker gate: each stretch of sound with its
// divisor and PC times, the other bits of port 61h left alone, and a
// new divisor while sounding.
#include <gtest/gtest.h>

#include "machine_test_support.h"
#include "pc/machine.h"
#include "pc/timer_ports.h"
#include "tests/support/case_names.h"

namespace {

using pc_test::RecordingObserver;

// PC time moves only as each test says.
using pc_test::uncharged::inp;
using pc_test::uncharged::outp;

// Both bits of port 61h that sound the speaker, and the port as a reset
// leaves it (the bits above them set).
constexpr uint8_t sound_bits = timer::speaker_gate | timer::speaker_data;
constexpr uint8_t port61_at_reset = 0x30;

class Speaker : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::machine().reset();
    pc::machine().observers.attach(&seen);
  }
  static void load_divisor(uint16_t d) {
    outp(timer::control_port, timer::channel2_square_wave);
    outp(timer::channel2_port, d & 0xFF);
    outp(timer::channel2_port, d >> 8);
  }
  pc::PitSpeaker& speaker() { return pc::machine().pit_speaker; }
  RecordingObserver seen;
};

TEST_F(Speaker, ToneIsOneStretchInPcTime) {
  EXPECT_EQ(inp(timer::speaker_port), port61_at_reset);
  load_divisor(1331);
  EXPECT_EQ(speaker().divisor(), 1331);
  const uint64_t t0 = pc::machine().clock.now_us();
  int v = inp(timer::speaker_port);
  outp(timer::speaker_port, v | sound_bits);
  EXPECT_TRUE(speaker().sounding());
  pc::machine().clock.advance_us(12500);
  outp(timer::speaker_port, v);
  EXPECT_FALSE(speaker().sounding());
  ASSERT_EQ(speaker().stretches().size(), 1u);
  const pc::SpeakerStretch& s = speaker().stretches()[0];
  EXPECT_EQ(s.divisor, 1331);
  EXPECT_EQ(s.open_us, t0);
  EXPECT_EQ(s.close_us, t0 + 12500);
  EXPECT_NEAR(s.pitch_hz(), 896.5, 0.1);
  auto opened = seen.of("open"), closed = seen.of("close");
  ASSERT_EQ(opened.size(), 1u);
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(opened[0].a, 1331);
  EXPECT_EQ(closed[0].t1 - closed[0].t0, 12500u);
}

// A program that beeps for hours keeps only the latest stretches, while
// every one still reaches the observers.
TEST_F(Speaker, KeepsOnlyTheLatestStretches) {
  load_divisor(1331);
  const size_t beeps = pc::PitSpeaker::max_kept_stretches + 10;
  for (size_t i = 0; i < beeps; ++i) {
    outp(timer::speaker_port, port61_at_reset | sound_bits);
    pc::machine().clock.advance_us(1);
    outp(timer::speaker_port, port61_at_reset);
    pc::machine().clock.advance_us(1);
  }
  ASSERT_EQ(speaker().stretches().size(), pc::PitSpeaker::max_kept_stretches);
  EXPECT_EQ(speaker().stretches().back().close_us, pc::machine().clock.now_us() - 1);
  EXPECT_EQ(speaker().stretches().front().open_us, 2 * 10u);
  EXPECT_EQ(seen.of("close").size(), beeps);
}

struct GateCase {
  uint8_t start;
  // Stretches closed by loading the divisor, writing start|3 and then start
  // again; a gate already open closes only for the divisor change.
  size_t stretches;
};

class SpeakerGate : public Speaker, public ::testing::WithParamInterface<GateCase> {};

TEST_P(SpeakerGate, OtherBitsOfPort61AreKept) {
  const GateCase& c = GetParam();
  outp(timer::speaker_port, c.start);
  load_divisor(2000);
  int v = inp(timer::speaker_port);
  EXPECT_EQ(v, c.start);
  outp(timer::speaker_port, v | sound_bits);
  pc::machine().clock.advance_us(100);
  outp(timer::speaker_port, v);
  EXPECT_EQ(inp(timer::speaker_port), c.start);
  EXPECT_EQ(speaker().port61(), c.start);
  EXPECT_EQ(speaker().stretches().size(), c.stretches);
  EXPECT_EQ(speaker().sounding(), (c.start & sound_bits) == sound_bits);
}

INSTANTIATE_TEST_SUITE_P(Values, SpeakerGate,
                         ::testing::Values(GateCase{0x30, 1}, GateCase{0x00, 1}, GateCase{0xFC, 1},
                                           GateCase{0x31, 1}, GateCase{0x32, 1}, GateCase{0x33, 1},
                                           GateCase{0xCD, 1}),
                         [](const ::testing::TestParamInfo<GateCase>& info) {
                           return "port61_" + support::hex(info.param.start);
                         });

TEST_F(Speaker, OneGateBitAloneIsSilent) {
  load_divisor(500);
  for (uint8_t v : {0x01, 0x02, 0x31, 0x32}) {
    outp(timer::speaker_port, v);
    EXPECT_FALSE(speaker().sounding()) << int(v);
  }
  EXPECT_TRUE(speaker().stretches().empty());
  EXPECT_TRUE(seen.of("open").empty());
}

TEST_F(Speaker, NewDivisorWhileSoundingStartsAnotherStretch) {
  load_divisor(1000);
  outp(timer::speaker_port, port61_at_reset | sound_bits);
  pc::machine().clock.advance_us(300);
  load_divisor(1000);  // the same divisor again is no change
  pc::machine().clock.advance_us(200);
  load_divisor(0);  // 0 stands for 65536
  pc::machine().clock.advance_us(700);
  outp(timer::speaker_port, port61_at_reset);
  ASSERT_EQ(speaker().stretches().size(), 2u);
  const auto& first = speaker().stretches()[0];
  const auto& second = speaker().stretches()[1];
  EXPECT_EQ(first.divisor, 1000);
  EXPECT_EQ(first.close_us - first.open_us, 500u);
  EXPECT_EQ(second.divisor, 0);
  EXPECT_EQ(second.open_us, first.close_us);
  EXPECT_EQ(second.close_us - second.open_us, 700u);
  EXPECT_NEAR(second.pitch_hz(), 1193182.0 / 65536, 1e-9);
  EXPECT_EQ(seen.of("open").size(), 2u);
  EXPECT_EQ(seen.of("close").size(), 2u);
}

TEST_F(Speaker, LowByteAloneDoesNotEndATone) {
  load_divisor(0x1234);
  outp(timer::speaker_port, port61_at_reset | sound_bits);
  outp(timer::control_port, timer::channel2_square_wave);
  outp(timer::channel2_port, 0x78);  // half a divisor: nothing yet
  EXPECT_TRUE(speaker().stretches().empty());
  outp(timer::channel2_port, 0x56);
  ASSERT_EQ(speaker().stretches().size(), 1u);
  EXPECT_EQ(speaker().stretches()[0].divisor, 0x1234);
  EXPECT_EQ(speaker().divisor(), 0x5678);
}

TEST_F(Speaker, ResetSilencesAndForgets) {
  load_divisor(900);
  outp(timer::speaker_port, port61_at_reset | sound_bits);
  pc::machine().reset();
  EXPECT_FALSE(speaker().sounding());
  EXPECT_TRUE(speaker().stretches().empty());
  EXPECT_EQ(inp(timer::speaker_port), port61_at_reset);
}

}  // namespace
