// The PC's character set, code page 437, beside Unicode: what each byte
// shows on the screen, which byte a typed character is, and the UTF-8 the
// host's terminals and today's files speak.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// The character byte `c` shows in the PC's font: the control codes as
// their glyphs (smiley, hearts, arrows...), 0x7F as the house, 0x80 to 0xFF
// as the accented letters, box drawings, Greek letters and signs.
char32_t cp437_glyph(uint8_t c);

// The byte whose glyph is `cp` among printable ASCII and the upper half;
// -1 for a character the code page lacks. The glyphs of the control codes
// are not taken back: typed or read, those bytes would act as controls.
int cp437_of_code_point(char32_t cp);

// Appends code point `cp` (below U+10000) to `out` in UTF-8.
void append_utf8(std::string& out, char32_t cp);

// The bytes of the UTF-8 sequence that `lead` starts: 1 for ASCII, 2 to 4
// for a lead byte, 0 for a byte no character starts with (a continuation
// byte, or one UTF-8 never uses).
size_t utf8_sequence_length(unsigned char lead);

// Reads the code point of UTF-8 `text` at `at` and moves `at` past it;
// false, leaving `at` as it was, for bytes that are not UTF-8 there
// (overlong forms, surrogates and a sequence cut off by the end included).
bool next_utf8_code_point(std::string_view text, size_t& at, char32_t& cp);

}  // namespace pc
