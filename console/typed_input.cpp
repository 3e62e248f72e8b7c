// Numbers and lines typed on standard input, the path helpers, and the
// stepping helpers that neither program calls.
#include "console/typed_input.h"

#include <cstdio>

#include "console/tones.h"

int16_t scale_step = 10;

namespace {
char module_line_buffer[80];
}  // namespace

char* console_line_buffer = module_line_buffer;
size_t console_line_size = sizeof module_line_buffer;

void set_console_line_buffer(char* buffer, size_t size) {
  if (buffer == nullptr || size < 2) {
    buffer = module_line_buffer;
    size = sizeof module_line_buffer;
  }
  console_line_buffer = buffer;
  console_line_size = size;
}

namespace {

// The line buffer in use; a pointer that cannot hold one character and its
// terminator falls back to the module's own.
char* line_buffer_in_use(size_t* size) {
  if (console_line_buffer == nullptr || console_line_size < 2) {
    *size = sizeof module_line_buffer;
    return module_line_buffer;
  }
  *size = console_line_size;
  return console_line_buffer;
}

// Scans standard input with "%<width>" + `conversion`, the width leaving
// room for the terminator in the line buffer. True when a character was
// stored.
bool scan_into_line_buffer(const char* conversion) {
  size_t size = 0;
  char* buffer = line_buffer_in_use(&size);
  // A DOS program's buffer lies within one 64 KiB segment.
  const size_t width = size - 1 < 65535 ? size - 1 : 65535;
  char format[32];
  std::snprintf(format, sizeof format, "%%%zu%s", width, conversion);
  return std::scanf(format, buffer) == 1;
}

// Reads and drops input up to and including the next newline, or to the end.
void discard_rest_of_line() {
  int c;
  do c = std::getchar();
  while (c != '\n' && c != EOF);
}

// The standard decimal conversion as the DOS library does it in 16 or 32
// bits: leading blanks, an optional sign, digits up to the first non-digit;
// values beyond the type wrap around.
uint32_t decimal_value(const char* s) {
  while (*s == ' ' || (*s >= '\t' && *s <= '\r')) ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  uint32_t value = 0;
  for (; *s >= '0' && *s <= '9'; ++s) value = value * 10u + static_cast<uint32_t>(*s - '0');
  return negative ? 0u - value : value;
}

// Scans the run of digits that starts the current input line, converts it,
// and drops the rest of the line. False, with `value` untouched, when the
// line began with no digit.
bool scan_line_number(uint32_t* value) {
  const bool scanned = scan_into_line_buffer("[0123456789]");
  if (scanned) {
    size_t size = 0;
    *value = decimal_value(line_buffer_in_use(&size));
  }
  discard_rest_of_line();
  return scanned;
}

}  // namespace

int16_t read_number(int16_t* value) {
  uint32_t digits = 0;
  if (!scan_line_number(&digits)) return 0;
  *value = static_cast<int16_t>(digits);  // beyond 32767 wraps modulo 65536
  return -1;
}

int16_t read_long(int32_t* value) {
  uint32_t digits = 0;
  if (!scan_line_number(&digits)) return 0;
  *value = static_cast<int32_t>(digits);
  return -1;
}

int16_t read_text_line(void) {
  const int16_t result = scan_into_line_buffer("[^\n]") ? -1 : 0;
  discard_rest_of_line();
  return result;
}

void upcase_string(char* s) {
  for (; *s; ++s) *s = static_cast<char>(upcase_char(*s));
}

void add_backslash(char* path) {
  size_t n = 0;
  while (path[n]) ++n;
  if (n == 0) return;  // no path to end: left empty
  if (path[n - 1] != '\\') {
    path[n] = '\\';
    path[n + 1] = '\0';
  }
}

void bump_two_digits(char* s, int16_t position) {
  const int value = static_cast<int16_t>(decimal_value(s + position)) + 1;
  char digits[8];
  const int length = std::snprintf(digits, sizeof digits, "%02d", value);
  // The field holds at most three characters; a result that needs more
  // leaves the string as it was.
  if (length < 0 || length > 3) return;
  for (int i = 0; i <= length; ++i) s[position + i] = digits[i];
}

int16_t three_digit_value(const char* s, int16_t position) {
  char field[4] = {};
  for (int i = 0; i < 3 && s[position + i]; ++i) field[i] = s[position + i];
  return static_cast<int16_t>(decimal_value(field));
}

int16_t step_within(int16_t direction, int16_t* value, int16_t low, int16_t high) {
  const int16_t old = *value;
  if (direction == 0) {
    if (*value < high)
      ++*value;
    else
      play_tone(tone_refusal);
  } else {
    if (*value > low)
      --*value;
    else
      play_tone(tone_refusal);
  }
  return static_cast<int16_t>(old - *value);
}

void step_scaled(int16_t direction, int32_t* value) {
  const uint32_t v = static_cast<uint32_t>(*value);
  if (direction == 0) {
    if (scale_step >= 1 && scale_step <= 9) {
      ++scale_step;
      *value = static_cast<int32_t>(v << 1);
    } else if (scale_step >= 10 && scale_step <= 25) {
      ++scale_step;
      *value = static_cast<int32_t>(v + 250u);
    } else {
      play_tone(tone_refusal);
    }
  } else {
    if (scale_step >= 2 && scale_step <= 10) {
      --scale_step;
      *value = static_cast<int32_t>(v >> 1);
    } else if (scale_step >= 11 && scale_step <= 26) {
      --scale_step;
      *value = static_cast<int32_t>(v - 250u);
    } else {
      play_tone(tone_refusal);
    }
  }
}
