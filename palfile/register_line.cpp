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
// isspace of the C locale, which the programs keep.
bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A negative zero becomes +0.0: the format has no column for its sign.
double written_value(float v) { return v == 0.0f ? 0.0 : static_cast<double>(v); }

}  // namespace

int read_decimal(const char* text, float* value) {
  const char* p = text;
  while (is_blank(*p)) ++p;
  const char* start = p;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  int digits = 0, fraction_digits = 0;
  uint32_t mantissa = 0;  // of the first digits, as long as it is exact
  for (; is_digit(*p); ++p, ++digits)
    if (digits < 8) mantissa = mantissa * 10 + static_cast<uint32_t>(*p - '0');
  if (*p == '.') {
    ++p;
    for (; is_digit(*p); ++p, ++digits, ++fraction_digits)
      if (digits < 8) mantissa = mantissa * 10 + static_cast<uint32_t>(*p - '0');
  }
  if (digits == 0) return 0;
  // Seven digits or fewer and no exponent: the digits as a whole number
  // and the power of ten below them are both exact floats, and one float
  // division rounds their quotient exactly as the conversion does.
  if (digits <= 7 && fraction_digits <= 10 && *p != 'e' && *p != 'E') {
    static const float powers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    const float v = static_cast<float>(mantissa) / powers[fraction_digits];
    *value = v == 0.0f ? 0.0f : (negative ? -v : v);
    return static_cast<int>(p - text);
  }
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
  // conversion sees nothing beyond them (it would read "0x0.8p0" whole);
  // a number of a line's length fits the buffer on the stack.
  const size_t n = static_cast<size_t>(p - start);
  char copy[96];
  std::string longer;
  const char* number = copy;
  if (n < sizeof copy) {
    std::memcpy(copy, start, n);
    copy[n] = 0;
  } else {
    longer.assign(start, p);
    number = longer.c_str();
  }
  const float v = std::strtof(number, nullptr);
  if (!std::isfinite(v)) return -1;
  *value = v == 0.0f ? 0.0f : v;
  return static_cast<int>(p - text);
}

namespace {

const char* const value_names[3] = {"hue", "lightness", "saturation"};

// The register number as sscanf's "%2d" takes it: blanks skipped, then at
// most two characters, a sign and a digit or two digits.
bool read_register_number(const char* line, int* number) {
  const char* p = line;
  while (is_blank(*p)) ++p;
  int width = 2, sign = 1;
  if (*p == '+' || *p == '-') {
    sign = *p == '-' ? -1 : 1;
    ++p;
    --width;
  }
  int value = 0, digits = 0;
  for (; width > 0 && is_digit(*p); --width, ++p, ++digits) value = value * 10 + (*p - '0');
  if (digits == 0) return false;
  *number = sign * value;
  return true;
}

// Reads a register line; null when it is one, else what is wrong with it
// (into `reason`, which must hold 80 characters).
const char* read_register_line(const char* line, int16_t* reg, float values[3], char* reason) {
  int r;
  if (!read_register_number(line, &r)) return "no register number at its start";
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
