// One register line of a library file: the register number and its hue,
// lightness and saturation, read as the load reads them and written as the
// save writes them.
#pragma once
#include <cstdint>
#include <cstdio>

#include "colour/register_hls.h"

// Reads one decimal number as the DOS C library's "%f" scanning takes it:
// blanks, an optional sign, digits with at most one decimal point (at least
// one digit), and an optional exponent (e or E, an optional sign, digits).
// Nothing else is a number: no hexadecimal forms, no inf or nan. The value
// is the 32-bit float nearest to the text; a zero of either sign is +0.0.
// Returns the characters taken, 0 when no number starts at `text`, or -1
// when the number is too large for a 32-bit float.
int read_decimal(const char* text, float* value);

// Reads one register line as the load does: the register number (at most
// two digits after any blanks, 0 to 15) and three numbers from the fifth
// character on, separated by white space. Returns 0 and fills the outputs,
// or -1.
int16_t parse_register_line(const char* line, int16_t* reg, float* hue, float* lightness, float* saturation);

// What is wrong with a line that parse_register_line refuses, as a short
// text (in `reason`, 80 characters, or a constant); null for a good line.
const char* register_line_fault(const char* line, char* reason);

// Writes register `reg` of `value` as the save does: "  %2d         %7.5f
// %7.5f     %7.5f\n" (45 characters before the LF). A negative zero is
// written as 0.00000, so the columns hold. Returns what fprintf returns.
int write_register_line(FILE* out, int16_t reg, const RegisterHls& value);
