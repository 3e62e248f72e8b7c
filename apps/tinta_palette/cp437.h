// Library files are text in the PC's character set, code page 437; today's
// palette formats and terminals take UTF-8. Conversions both ways.
#pragma once
#include <string>

namespace tinta_palette {

// Every byte as its code page 437 character in UTF-8: the control codes as
// their glyphs (so nothing reaches a terminal as a control code), 0x7F as
// the house, 0x80 to 0xFF as the accented letters, box drawings and signs.
std::string utf8_of_cp437(const std::string& text);

// UTF-8 text as code page 437; false when it is not UTF-8 or holds a
// character the code page lacks (the first such is named in `error`).
// Printable ASCII stays as it is; the glyphs of the control codes are not
// taken back (a library file holds no control codes on purpose).
bool cp437_of_utf8(const std::string& text, std::string& out, std::string& error);

}  // namespace tinta_palette
