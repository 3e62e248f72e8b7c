// The program-wide state of the palette file commands and the walking of a
// library file held in memory: the file test, the line cursor, the record
// scan and skip, and the check of a file's record structure.
#pragma once
#include <cstdint>
#include <cstdio>

#include "editor/shared_state.h"
#include "pc/dos_files.h"

// The longest file held in memory: its length is counted in 16 bits and the
// buffer also holds the end-of-data byte.
constexpr int32_t library_limit = 65535;
constexpr unsigned char end_of_data = 0xFF;
constexpr int descriptor_size = 33;  // 32 characters and the terminator
// The fewest bytes one record takes in memory: a descriptor line of 20
// characters, two empty lines and "end", each with its LF. record_names
// holds as many records as a file within library_limit can hold.
constexpr int smallest_record = 21 + 1 + 1 + 4;
constexpr int record_capacity = (library_limit + smallest_record - 1) / smallest_record;

extern FILE* library_file;
extern int32_t library_length;
extern unsigned char* library_text;
extern uint16_t scan_pos;
extern char record_names[record_capacity][descriptor_size];
extern int16_t record_count;
// The stamp of the file library_text was last read from, as it was opened.
extern DosFileStamp library_stamp;
// The name of the file the command works on, as the entry field gave it.
extern char library_path[file_name_size];

// Reads the first line of library_file (at most 80 characters of it):
// -1 when it begins with "Palette descriptor:", else 0.
int16_t is_palette_file(void);
// Copies the line at scan_pos into `destination` (80 bytes; a longer line
// is cut at 79 characters) without its LF and moves past the LF: 0. At the
// end-of-data byte: -1, with scan_pos left on it.
int16_t next_line(char* destination);
// Walks every record from the start, storing the descriptors in
// record_names; `count` receives the number of records.
void scan_records(int16_t* count);
// Moves scan_pos from the start of a record to the line after its end line.
void skip_record(void);
// Moves scan_pos from the start of a record past its descriptor, header and
// rule lines, to its first register line.
void skip_record_head(void);

// Reads the rest of library_file from its start into a new library_text of
// library_length + 1 bytes, ended by the end-of-data byte, takes its stamp
// into library_stamp and closes the file. The caller has checked that the length is within library_limit.
// Returns the number of characters read, or -1 (library_text null) when no
// memory could be had.
int32_t read_library(void);
void free_library(void);
// Opens `path` for reading and reads it whole into library_text as
// read_library does, after the file test and after refusing a file of
// 64 KiB or more, then checks its record structure. Returns 0 with
// library_text held, or the number of the message that refuses the file
// (file_missing: it can not be opened; not_palette_file: no library file or
// its records broken; file_too_large: too long, or no memory for it) with the
// file closed and nothing held.
int16_t read_library_file(const char* path);

// Checks the record structure of a library file as its characters (LF line
// ends, as read in text mode) arrive: every line at most 79 characters and
// ended by an LF; the first line a descriptor line beginning with
// "Palette descriptor:"; each record a descriptor line of at least 20
// characters, two more lines, register lines that parse, and an end line
// (first three characters "end"); nothing after the last end line; no
// end-of-data byte inside the file.
//
// Without a reporter the check stops at the first fault. With one, it is
// told every fault with its line number (from 1) and goes on to the end;
// call finish() after the last character to hear about the end of the data.
struct LibraryCheck {
  void feed(unsigned char c);
  // The same as feeding the `n` characters one at a time.
  void feed(const unsigned char* text, size_t n);
  void finish();
  // True when the characters fed so far are a well-formed library file.
  bool well_formed() const;

  void (*report)(void* context, int32_t line, const char* what) = nullptr;
  void* report_context = nullptr;

  int stage = 0;  // 0 descriptor, 1 header, 2 rule, 3 register or end line
  int records = 0;
  bool faulty = false;
  bool stopped = false;  // an end-of-data byte: nothing after it counts
  int length = 0;
  int32_t line_number = 1;
  int32_t record_line = 0;  // where the record being read began
  char line[80] = {};

 private:
  void fault(int32_t at, const char* what);
};
bool library_well_formed(const unsigned char* text, size_t length);

// From scan_pos, at the first register line of the chosen record: true when
// every line up to the first line that is exactly "end" is a register line
// that parses. Leaves scan_pos where it was.
bool load_lines_well_formed(void);
