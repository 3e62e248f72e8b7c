// Writing into library files as the save command does: one record's lines,
// the test of a file before anything is written to it, and the opening for
// appending with its size limit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "colour/register_hls.h"

constexpr int16_t longest_descriptor = 32;
// True for a descriptor a record can hold: 1 to 32 characters, none of them
// a line end, the end-of-data byte or the end-of-file byte 0x1A (a text
// read of the file would stop there).
bool descriptor_allowed(const char* text);

// What `path` holds before a record is written into it: 0 a well-formed
// library file; message::not_palette_file something else;
// message::cannot_write a file that is there but can not be read (it is
// not written over); library_absent no such file, so a new one is made.
constexpr int16_t library_absent = -1;
int16_t examine_library(const char* path);

// Opens `path` to append a record ("at"), refusing a file longer than
// 64,000 bytes: the stream, or null with `refusal` set to
// message::cannot_write or message::file_too_large (then nothing is written
// and the file is as it was).
FILE* open_for_append(const char* path, int16_t* refusal);

// The bytes of `path` from its first end-of-file byte 0x1A to its end,
// which a text-mode read never sees (a file joined by copy /a): a new block
// from dos_malloc into `tail` and their number into `length`, or null and 0
// when the file has no such byte. Returns 0, or the number of the message
// that refuses the file (file_missing, file_too_large: also no memory).
int16_t read_hidden_tail(const char* path, unsigned char** tail, size_t* length);
// Writes `tail` after what has been written to `out` byte for byte, as it
// was read. False when the stream could not be switched to do so.
bool write_hidden_tail(FILE* out, const unsigned char* tail, size_t length);

// Writes one record: "Palette descriptor: " with the `length` characters of
// `descriptor`, the header and rule lines, one register line for each of
// the registers `first` to `last` of `table`, and "end".
void write_record(FILE* out, const char* descriptor, size_t length, const PaletteTable& table, int16_t first,
                  int16_t last);
// The same for the registers `named` marks, in ascending order.
constexpr int16_t palette_registers = 16;
void write_record_of(FILE* out, const char* descriptor, size_t length, const PaletteTable& table,
                     const bool named[palette_registers]);
