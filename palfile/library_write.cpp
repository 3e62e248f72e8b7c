// The writing side of library files that the save command and the palette
// tool share, so both write the same lines under the same rules.
#include "palfile/library_write.h"

#include <cerrno>

#include "editor/messages.h"
#include "palfile/library.h"
#include "palfile/register_line.h"
#include "pc/dos_files.h"

namespace {

constexpr long append_limit = 65000;
constexpr long record_allowance = 1000;

}  // namespace

bool descriptor_allowed(const char* text) {
  size_t length = 0;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c, ++length) {
    if (*c == '\n' || *c == '\r' || *c == end_of_data) return false;
  }
  return length >= 1 && length <= static_cast<size_t>(longest_descriptor);
}

int16_t examine_library(const char* path) {
  library_file = dos_fopen(path, "rt");
  if (!library_file) return errno == ENOENT ? library_absent : message::cannot_write;
  bool usable = is_palette_file() != 0;
  if (usable) {
    std::fseek(library_file, 0, SEEK_SET);
    LibraryCheck check;
    int c;
    while (!check.faulty && (c = std::fgetc(library_file)) != EOF) check.feed(static_cast<unsigned char>(c));
    usable = check.well_formed();
  }
  std::fclose(library_file);
  library_file = nullptr;
  return usable ? 0 : message::not_palette_file;
}

FILE* open_for_append(const char* path, int16_t* refusal) {
  FILE* out = dos_fopen(path, "at");
  if (!out) {
    *refusal = message::cannot_write;
    return nullptr;
  }
  if (dos_filelength(out) + record_allowance > append_limit) {
    std::fclose(out);  // nothing was written: the file stays as it was
    *refusal = message::file_too_large;
    return nullptr;
  }
  *refusal = 0;
  return out;
}

void write_record(FILE* out, const char* descriptor, size_t length, const PaletteTable& table, int16_t first,
                  int16_t last) {
  std::fprintf(out, "Palette descriptor: ");
  std::fwrite(descriptor, 1, length, out);
  std::fprintf(out, "\n");
  std::fprintf(out, " Register      Hue        Bright        Sat\n");
  std::fprintf(out, "============================================\n");
  for (int16_t r = first; r <= last; ++r) write_register_line(out, r, table[r]);
  std::fprintf(out, "end\n");
}
