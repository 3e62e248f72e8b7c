// Typed input from standard input and the path helpers.
#pragma once
#include <cstddef>
#include <cstdint>

int16_t read_number(int16_t* value);
int16_t read_long(int32_t* value);
int16_t read_text_line(void);
void upcase_string(char* s);
// One character in upper case as upcase_string makes it: a to z become A
// to Z; every other character, 128 to 255 included, stays as it is.
constexpr int upcase_char(int c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }
void add_backslash(char* path);
void bump_two_digits(char* s, int16_t position);
int16_t three_digit_value(const char* s, int16_t position);
int16_t step_within(int16_t direction, int16_t* value, int16_t low, int16_t high);
void step_scaled(int16_t direction, int32_t* value);
extern int16_t scale_step;

// The program's line buffer, into which read_number, read_long and
// read_text_line scan: a program points it at its own buffer (at least 2
// bytes); by default it is an 80-character buffer of this module. A scan
// never stores more than console_line_size - 1 characters and the
// terminator; the rest of an overlong line is discarded.
extern char* console_line_buffer;
extern size_t console_line_size;
void set_console_line_buffer(char* buffer, size_t size);
