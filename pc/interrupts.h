// The software interrupts that the BIOS and DOS answer, as programs call
// them with int86, and the video BIOS's mode set that the host calls too.
#pragma once
#include <cstdint>

namespace interrupt {

constexpr int video_bios = 0x10;
constexpr int disk_bios = 0x13;
constexpr int time_bios = 0x1A;
constexpr int dos = 0x21;

}  // namespace interrupt

namespace video_bios {

// Function 00h (AH): set the mode in AL.
constexpr uint8_t set_mode = 0x00;
// The 80x25 colour text mode, in which the PC starts.
constexpr uint8_t text_mode = 0x03;

}  // namespace video_bios
