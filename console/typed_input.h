// Typed input from standard input and the path helpers.
#pragma once
#include <cstdint>

int16_t read_number(int16_t* value);
int16_t read_long(int32_t* value);
int16_t read_text_line(void);
void upcase_string(char* s);
void add_backslash(char* path);
void bump_two_digits(char* s, int16_t position);
int16_t three_digit_value(const char* s, int16_t position);
int16_t step_within(int16_t direction, int16_t* value, int16_t low, int16_t high);
void step_scaled(int16_t direction, int32_t* value);
extern int16_t scale_step;
