// Keyboard reading, the two-key question and the small helpers of the
// record list and the text entry field.
#pragma once
#include <cstdint>

// Waits for a key. Returns 1 for an extended key (code = its scan code),
// 0 for an ordinary key (code = its character).
int16_t read_key(int16_t* code);
// Waits for one of two keys (letters given in upper case); other keys sound
// tone 2. Returns -1 for the first key, 0 for the second.
int16_t ask_choice(int16_t first_key, int16_t second_key);
void erase_row_frame(int16_t row, int16_t x_left, int16_t x_right);
void fill_string(char* buffer, char fill, uint16_t fill_count);
void list_step(int16_t up, int16_t total, int16_t visible, int16_t* cursor, int16_t* top);
int16_t min_int(int16_t a, int16_t b);
int16_t max_int(int16_t a, int16_t b);
