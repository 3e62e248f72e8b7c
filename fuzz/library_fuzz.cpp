// Fuzzes the reading of palette library files: the file test, the structure
// check, the record scan and skip, and the load of each record's register
// lines into the palette table, on whatever bytes a file may hold.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "editor/shared_state.h"
#include "palfile/library.h"
#include "palfile/register_line.h"

// What the library reading uses of the editor and the DOS layer.
PaletteTable palette_table;
char line_buffer[80];
static long held_length = 0;
long dos_filelength(FILE*) { return held_length; }
// Files are handed over already open; opening by name is not fuzzed.
FILE* dos_fopen(const char*, const char*) { return nullptr; }
// The program's memory: the C library's own, which the sanitizers watch.
void* dos_malloc(size_t size) { return std::malloc(size == 0 ? 1 : size); }
void dos_free(void* block) { std::free(block); }
int dos_filestamp(FILE*, DosFileStamp*) { return -1; }

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

// Walks to record k and loads it as the load command does, when its lines
// up to "end" all load.
void load_record(int16_t k) {
  scan_pos = 0;
  for (int16_t i = 0; i < k; ++i) skip_record();
  check(scan_pos <= library_length, "skip ran past the data");
  skip_record_head();
  if (!load_lines_well_formed()) return;
  while (next_line(line_buffer) == 0 && std::strcmp(line_buffer, "end") != 0) {
    int16_t r;
    RegisterHls v;
    check(parse_register_line(line_buffer, &r, &v.hue, &v.lightness, &v.saturation) == 0,
          "a checked line does not load");
    check(r >= 0 && r <= 15, "register out of range");
    palette_table[r] = v;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The disk bytes as a text-mode reader delivers them.
  std::vector<unsigned char> text;
  text.reserve(size + 1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n') continue;
    text.push_back(data[i]);
  }
  held_length = static_cast<long>(size);
  if (text.empty()) return 0;
  library_file = fmemopen(text.data(), text.size(), "rb");
  if (!library_file) return 0;
  int16_t palette = is_palette_file();
  if (size > static_cast<size_t>(library_limit)) {
    std::fclose(library_file);
    library_file = nullptr;
    return 0;
  }
  int32_t characters = read_library();
  check(characters >= 0 && characters <= library_length, "read more than the length");
  check(library_file == nullptr, "file left open");
  check(library_text[characters] == end_of_data, "no end byte");

  bool well_formed = library_well_formed(library_text, static_cast<size_t>(characters));
  LibraryCheck streamed;
  for (unsigned char c : text) streamed.feed(c);
  check(streamed.well_formed() == well_formed, "the two checks disagree");
  // The check that reports every fault and goes on agrees as well.
  LibraryCheck reporting;
  int faults = 0;
  reporting.report = [](void* context, int32_t line, const char* what) {
    check(line >= 1 && what && *what, "a fault without its line or text");
    ++*static_cast<int*>(context);
  };
  reporting.report_context = &faults;
  for (unsigned char c : text) reporting.feed(c);
  reporting.finish();
  check(reporting.well_formed() == well_formed && (faults == 0) == well_formed,
        "the reporting check disagrees");
  if (well_formed) check(palette != 0, "a checked file fails the file test");

  // The walkers are bounded on any buffer, checked or not.
  int16_t count = 0;
  scan_records(&count);
  check(count >= 0 && count <= record_capacity, "count out of range");
  for (int16_t i = 0; i < count; ++i)
    check(std::memchr(record_names[i], 0, descriptor_size) != nullptr, "name");
  if (well_formed) {
    check(count == streamed.records, "scan and check count differently");
    for (int16_t k = 0; k < count && k < 8; ++k) load_record(k);
    if (count > 8) load_record(static_cast<int16_t>(count - 1));
  } else if (count > 0) {
    load_record(0);
  }
  free_library();
  return 0;
}
