// Key codes as DOS's console input delivers them: the character codes of
// the keys the programs and hosts treat specially, and the scan codes that
// follow the 0 byte of an extended key. Named once for the PC, the hosts,
// the programs and the tests.
#pragma once
#include <cstdint>

namespace key {

constexpr uint8_t ctrl_c = 3;
constexpr uint8_t backspace = 8;
constexpr uint8_t tab = 9;
constexpr uint8_t line_feed = 10;
constexpr uint8_t enter = 13;
constexpr uint8_t ctrl_z = 26;
constexpr uint8_t escape = 27;
constexpr uint8_t space = 32;
constexpr uint8_t del = 127;
// The first byte of an extended key.
constexpr uint8_t extended_prefix = 0;

}  // namespace key

namespace scan {

constexpr uint8_t f1 = 59;  // F1 to F10 are 59 to 68
constexpr uint8_t f2 = 60;
constexpr uint8_t f3 = 61;
constexpr uint8_t f4 = 62;
constexpr uint8_t f5 = 63;
constexpr uint8_t f6 = 64;
constexpr uint8_t f7 = 65;
constexpr uint8_t f8 = 66;
constexpr uint8_t f9 = 67;
constexpr uint8_t f10 = 68;
constexpr uint8_t home = 71;
constexpr uint8_t up = 72;
constexpr uint8_t page_up = 73;
constexpr uint8_t left = 75;
constexpr uint8_t right = 77;
constexpr uint8_t end = 79;
constexpr uint8_t down = 80;
constexpr uint8_t page_down = 81;
constexpr uint8_t insert = 82;
constexpr uint8_t del = 83;
constexpr uint8_t f11 = 133;
constexpr uint8_t f12 = 134;

}  // namespace scan
