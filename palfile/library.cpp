// The palette file commands' program-wide state and the walking of a
// library file in memory. Every walk stops at the end-of-data byte and every
// copy is bounded by its destination, whatever the file holds.
#include "palfile/library.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "palfile/messages.h"
#include "palfile/register_line.h"
#include "pc/dos_files.h"
#include "pc/dos_memory.h"

FILE* library_file = nullptr;
int32_t library_length = 0;
unsigned char* library_text = nullptr;
uint16_t scan_pos = 0;
char record_names[record_capacity][descriptor_size];
int16_t record_count = 0;
DosFileStamp library_stamp;
char library_path[file_name_size];

namespace {

const char descriptor_mark[] = "Palette descriptor:";
constexpr int descriptor_mark_length = 19;
constexpr int descriptor_text_start = 20;
constexpr int longest_line = 79;

bool at_end() { return library_text[scan_pos] == end_of_data; }

// Moves scan_pos to the LF that ends the current line (at once when it is
// on one already), or to the end-of-data byte.
void to_line_end() {
  while (library_text[scan_pos] != '\n' && !at_end()) ++scan_pos;
}

// Steps one character, then on to the next LF.
void to_next_line_end() {
  if (!at_end()) ++scan_pos;
  to_line_end();
}

void past_line_end() {
  if (library_text[scan_pos] == '\n') ++scan_pos;
}

bool is_end_line(const char* line) { return std::strncmp(line, "end", 3) == 0; }

}  // namespace

int16_t is_palette_file(void) {
  int n = 0;
  for (;;) {
    int c = std::fgetc(library_file);
    if (c == EOF) return 0;
    if (c == '\n') break;
    // The 81st character of a longer line is read and dropped.
    if (n < 80)
      line_buffer[n++] = static_cast<char>(c);
    else
      break;
  }
  if (n < descriptor_mark_length) return 0;
  return std::memcmp(line_buffer, descriptor_mark, descriptor_mark_length) == 0 ? -1 : 0;
}

int16_t next_line(char* destination) {
  int n = 0;
  for (;;) {
    unsigned char c = library_text[scan_pos];
    if (c == end_of_data) {
      destination[n] = 0;
      return -1;
    }
    ++scan_pos;
    if (c == '\n') break;
    if (n < longest_line) destination[n++] = static_cast<char>(c);
  }
  destination[n] = 0;
  return 0;
}

void scan_records(int16_t* count) {
  scan_pos = 0;
  int16_t n = 0;
  while (next_line(line_buffer) == 0) {
    if (n < record_capacity) {
      const char* text =
          std::strlen(line_buffer) > descriptor_text_start ? line_buffer + descriptor_text_start : "";
      size_t length = strnlen(text, descriptor_size - 1);
      std::memcpy(record_names[n], text, length);
      record_names[n][length] = 0;
      ++n;
    }
    to_line_end();
    to_next_line_end();
    past_line_end();
    while (next_line(line_buffer) == 0 && !is_end_line(line_buffer)) {
    }
  }
  record_count = n;
  *count = n;
}

void skip_record_head(void) {
  to_line_end();
  to_next_line_end();
  to_next_line_end();
  past_line_end();
}

void skip_record(void) {
  skip_record_head();
  while (next_line(line_buffer) == 0 && !is_end_line(line_buffer)) {
  }
}

int32_t read_library(void) {
  std::fseek(library_file, 0, SEEK_SET);
  library_length = static_cast<int32_t>(dos_filelength(library_file) & 0xFFFF);
  library_text = static_cast<unsigned char*>(dos_malloc(static_cast<size_t>(library_length) + 1));
  if (!library_text) {
    std::fclose(library_file);
    library_file = nullptr;
    return -1;
  }
  // The characters as fgetc would give them one at a time, up to the
  // length or the end of the text, in as few reads as the stream needs.
  int32_t n = 0;
  while (n < library_length) {
    const size_t got = std::fread(library_text + n, 1, static_cast<size_t>(library_length - n), library_file);
    if (got == 0) break;
    n += static_cast<int32_t>(got);
  }
  library_text[n] = end_of_data;
  // A stamp that can not be had matches no file: a save waiting on it fails.
  if (dos_filestamp(library_file, &library_stamp) != 0) library_stamp = DosFileStamp{};
  std::fclose(library_file);
  library_file = nullptr;
  scan_pos = 0;
  return n;
}

void free_library(void) {
  dos_free(library_text);
  library_text = nullptr;
}

int16_t read_library_file(const char* path) {
  library_file = dos_fopen(path, "rt");
  if (!library_file) return message::file_missing;
  if (!is_palette_file()) {
    std::fclose(library_file);
    library_file = nullptr;
    return message::not_palette_file;
  }
  if (dos_filelength(library_file) > library_limit) {
    std::fclose(library_file);
    library_file = nullptr;
    return message::file_too_large;
  }
  const int32_t characters = read_library();
  if (characters < 0) return message::file_too_large;
  if (!library_well_formed(library_text, static_cast<size_t>(characters))) {
    free_library();
    return message::not_palette_file;
  }
  return 0;
}

void LibraryCheck::fault(int32_t at, const char* what) {
  faulty = true;
  if (report) report(report_context, at, what);
}

void LibraryCheck::feed(unsigned char c) {
  if (stopped || (faulty && !report)) return;
  if (c == end_of_data) {
    fault(line_number, "a byte 0xFF, where TINTA's reading of the file ends");
    stopped = true;
    return;
  }
  if (c != '\n') {
    if (length < longest_line) {
      line[length] = static_cast<char>(c);
    } else if (!report) {
      faulty = true;
      return;
    }
    ++length;
    return;
  }
  char reason[80];
  if (length > longest_line) {
    std::snprintf(reason, sizeof reason, "a line of %d characters; at most %d", length, longest_line);
    fault(line_number, reason);
    length = longest_line;
  }
  line[length] = 0;
  switch (stage) {
    case 0:
      record_line = line_number;
      if (records == 0 && (length < descriptor_mark_length ||
                           std::memcmp(line, descriptor_mark, descriptor_mark_length) != 0)) {
        fault(line_number, "the first line does not begin with \"Palette descriptor:\"");
      } else if (length < descriptor_text_start) {
        fault(line_number, "a descriptor line shorter than 20 characters");
      }
      ++records;
      stage = 1;
      break;
    case 1:
    case 2:
      ++stage;
      break;
    default:
      if (is_end_line(line)) {
        stage = 0;
      } else if (const char* what = register_line_fault(line, reason)) {
        fault(line_number, what);
      }
      break;
  }
  length = 0;
  ++line_number;
}

void LibraryCheck::feed(const unsigned char* text, size_t n) {
  size_t i = 0;
  while (i < n) {
    if (stopped || (faulty && !report)) return;
    // The characters before the next line end or end-of-data byte go into
    // the line as feed(c) puts them there, in one piece.
    size_t run = 0;
    while (i + run < n && text[i + run] != '\n' && text[i + run] != end_of_data) ++run;
    if (run == 0) {
      feed(text[i++]);
      continue;
    }
    const size_t room = length < longest_line ? static_cast<size_t>(longest_line - length) : 0;
    std::memcpy(line + length, text + i, std::min(run, room));
    if (run > room && !report) {
      length += static_cast<int>(room);
      faulty = true;  // feed(c) stops at the first character past the longest line
      return;
    }
    length = static_cast<int>(std::min<size_t>(static_cast<size_t>(length) + run, 1u << 30));
    i += run;
  }
}

void LibraryCheck::finish() {
  if (stopped) return;
  if (length != 0) fault(line_number, "the last line has no line end");
  if (records == 0 && length == 0) {
    fault(line_number, "no records: the file is empty");
  } else if (stage != 0) {
    char reason[80];
    std::snprintf(reason, sizeof reason, "the record that begins on line %ld has no end line",
                  static_cast<long>(record_line));
    fault(line_number, reason);
  }
}

bool LibraryCheck::well_formed() const { return !faulty && length == 0 && stage == 0 && records > 0; }

bool library_well_formed(const unsigned char* text, size_t length) {
  LibraryCheck check;
  check.feed(text, length);
  return check.well_formed();
}

bool load_lines_well_formed(void) {
  uint16_t saved = scan_pos;
  char line[80];
  bool ok = false;
  while (next_line(line) == 0) {
    if (std::strcmp(line, "end") == 0) {
      ok = true;
      break;
    }
    int16_t r;
    float h, l, s;
    if (parse_register_line(line, &r, &h, &l, &s) != 0) break;
  }
  scan_pos = saved;
  return ok;
}
