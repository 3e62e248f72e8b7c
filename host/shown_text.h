// Text from outside (an option's value, a piece of a key script) as a
// message shows it: control characters as \xNN, so that they cannot move
// the cursor or change the terminal that shows the message, and cut after
// `most` bytes.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

namespace host {

inline std::string shown_text(const std::string& text, size_t most = 80) {
  std::string out;
  for (size_t i = 0; i < text.size() && i < most; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", c);
      out += code;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (text.size() > most) out += "...";
  return out;
}

}  // namespace host
