// Readable names for the cases of parameterised test suites, so that
// `ctest -N` and failure reports say what a case is instead of dumping its
// bytes.
#pragma once
#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

namespace support {

// `text` as a test name, which may hold only letters, digits and
// underscores: letters and digits are kept, a decimal point between digits
// becomes 'p', a minus sign before a number becomes "minus", and every other
// run of characters one underscore. "empty" for a text without letters or
// digits.
inline std::string case_name(std::string_view text) {
  auto digit = [&](size_t i) { return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); };
  std::string name;
  bool gap = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    std::string piece;
    if (std::isalnum(c))
      piece = static_cast<char>(c);
    else if (c == '.' && i > 0 && digit(i - 1) && digit(i + 1))
      piece = "p";
    else if (c == '-' && digit(i + 1) && (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1]))))
      piece = "minus_";
    if (piece.empty()) {
      gap = true;
      continue;
    }
    if (gap && !name.empty() && name.back() != '_') name += '_';
    gap = false;
    name += piece;
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? "empty" : name;
}

// `value` in hexadecimal with at least `digits` digits, as in "3Fh".
inline std::string hex(unsigned value, int digits = 2) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*Xh", digits, value);
  return text;
}

// A number as a name piece: "0p25", "minus_3".
inline std::string number_name(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", value);
  return case_name(text);
}

}  // namespace support
