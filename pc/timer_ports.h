// The programmable interval timer and the speaker gate: ports, control
// words and the timer's input clock, named once for the PC, the programs
// and the tests.
#pragma once
#include <cstdint>

namespace timer {

// The input clock of all three channels.
constexpr uint32_t input_hz = 1193182;
// Timer ticks in one day as the BIOS counts them (1800B0h); one tick is
// 65,536 input clocks (channel 0 counting down from 0).
constexpr uint32_t ticks_per_day = 0x1800B0;
constexpr uint32_t clocks_per_tick = 65536;
// A divisor (or count) of 0 stands for the full count of 65,536.
constexpr uint32_t full_count = 65536;

constexpr uint16_t channel0_port = 0x40;
constexpr uint16_t channel2_port = 0x42;
constexpr uint16_t control_port = 0x43;
// Port 61h: bit 0 opens channel 2's gate, bit 1 connects its output to the
// speaker.
constexpr uint16_t speaker_port = 0x61;
constexpr uint8_t speaker_gate = 0x01;
constexpr uint8_t speaker_data = 0x02;

// Control words.
constexpr uint8_t latch_channel0 = 0x00;
// Channel 2, low byte then high byte, mode 3 (square wave), binary.
constexpr uint8_t channel2_square_wave = 0xB6;

}  // namespace timer
