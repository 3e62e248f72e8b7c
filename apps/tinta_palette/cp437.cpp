// Code page 437 and UTF-8, for library files and today's formats.
#include "apps/tinta_palette/cp437.h"

#include <cstdio>

#include "pc/code_page_437.h"

namespace tinta_palette {

// Converts text one character at a time through the pc tables, building the result as it goes: a
// byte goes straight to its glyph, while the way back stops at the first character it cannot
// place.
std::string utf8_of_cp437(const std::string& text) {
  std::string out;
  for (unsigned char c : text) pc::append_utf8(out, pc::cp437_glyph(c));
  return out;
}

bool cp437_of_utf8(const std::string& text, std::string& out, std::string& error) {
  // `text` must be a different string from `out`, or this would empty the input.
  out.clear();
  for (size_t at = 0; at < text.size();) {
    char32_t cp = 0;
    if (!pc::next_utf8_code_point(text, at, cp)) {
      error = "it is not UTF-8 text";
      return false;
    }
    const int code = pc::cp437_of_code_point(cp);
    if (code < 0) {
      char what[64];
      std::snprintf(what, sizeof what, "U+%04X has no place in code page 437", static_cast<unsigned>(cp));
      error = what;
      return false;
    }
    out += static_cast<char>(code);
  }
  return true;
}

}  // namespace tinta_palette
