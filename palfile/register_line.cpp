// Register lines of library files: the decimal numbers of the format, read
// the way the DOS C library scans them, and the line as the save writes it.
#include "palfile/register_line.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// A negative zero becomes +0.0: the format has no column for its sign.
double written_value(float v) { return v == 0.0f ? 0.0 : static_cast<double>(v); }

}  // namespace

int read_decimal(const char* text, float* value) {
  const char* p = text;
  while (is_blank(*p)) ++p;
  const char* start = p;
  if (*p == '+' || *p == '-') ++p;
  int digits = 0;
  while (is_digit(*p)) ++p, ++digits;
  if (*p == '.') {
    ++p;
    while (is_digit(*p)) ++p, ++digits;
  }
  if (digits == 0) return 0;
  // The exponent belongs to the number only when a digit follows it.
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (is_digit(*q)) {
      while (is_digit(*q)) ++q;
      p = q;
    }
  }
  // Converted from a copy of just the characters taken, so the host's
  // conversion sees nothing beyond them (it would read "0x0.8p0" whole).
  const std::string number(start, p);
  const float v = std::strtof(number.c_str(), nullptr);
  if (!std::isfinite(v)) return -1;
  *value = v == 0.0f ? 0.0f : v;
  return static_cast<int>(p - text);
}

namespace {

const char* const value_names[3] = {"hue", "lightness", "saturation"};

// Reads a register line; null when it is one, else what is wrong with it
// (into `reason`, which must hold 80 characters).
const char* read_register_line(const char* line, int16_t* reg, float values[3], char* reason) {
  int r;
  if (std::sscanf(line, "%2d", &r) != 1) return "no register number at its start";
  if (r < 0 || r > 15) {
    std::snprintf(reason, 80, "register %d is not one of 0 to 15", r);
    return reason;
  }
  if (std::strlen(line) <= 4) return "no values after the register number";
  const char* p = line + 4;
  for (int i = 0; i < 3; ++i) {
    const int taken = read_decimal(p, &values[i]);
    if (taken < 0) {
      std::snprintf(reason, 80, "the %s is too large for a 32-bit float", value_names[i]);
      return reason;
    }
    if (taken == 0) {
      std::snprintf(reason, 80, "the %s is not a decimal number", value_names[i]);
      return reason;
    }
    p += taken;
  }
  *reg = static_cast<int16_t>(r);
  return nullptr;
}

}  // namespace

int16_t parse_register_line(const char* line, int16_t* reg, float* hue, float* lightness, float* saturation) {
  float values[3];
  char reason[80];
  int16_t r;
  if (read_register_line(line, &r, values, reason)) return -1;
  *reg = r;
  *hue = values[0];
  *lightness = values[1];
  *saturation = values[2];
  return 0;
}

const char* register_line_fault(const char* line, char* reason) {
  float values[3];
  int16_t r;
  return read_register_line(line, &r, values, reason);
}

int write_register_line(FILE* out, int16_t reg, const RegisterHls& value) {
  return std::fprintf(out, "  %2d         %7.5f      %7.5f     %7.5f\n", reg, written_value(value.hue),
                      written_value(value.lightness), written_value(value.saturation));
}
