// Upper case as DOS makes it for names, commands and environment entries:
// the letters a to z become A to Z; every other byte, 128 to 255 included,
// stays as it is.
#pragma once
#include <string>

namespace pc {

constexpr char dos_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string dos_upper(std::string s) {
  for (char& c : s) c = dos_upper(c);
  return s;
}

}  // namespace pc
