// The writing side of library files that the save command and the palette
// tool share, so both write the same lines under the same rules.
#include "palfile/library_write.h"

#include <cerrno>
#include <cstring>

#include "palfile/library.h"
#include "palfile/messages.h"
#include "palfile/register_line.h"
#include "pc/dos_file_handle.h"
#include "pc/dos_files.h"
#include "pc/dos_memory.h"

namespace {

// Before a record goes in, examine_library judges the whole file through the shared library_file
// stream and leaves that stream closed and null. open_for_append guards the size and hands its
// caller a stream for the record writers to fill. Bytes from a 0x1A on take a separate route:
// read_hidden_tail holds them in memory and write_hidden_tail puts them back after the last
// record.
constexpr long append_limit = 65000;
// Room kept for one record, so a file of 64000 bytes is accepted and one of 64001 refused. Sixteen
// register lines of 46 characters take 736 of it.
constexpr long record_allowance = 1000;
// The byte that ends a text file for a text-mode reader.
constexpr unsigned char end_of_text = 0x1A;

}  // namespace

bool descriptor_allowed(const char* text) {
  size_t length = 0;
  // Read as unsigned because a signed char holding 0xFF would compare as -1 and never equal
  // end_of_data.
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c, ++length) {
    if (*c == '\n' || *c == '\r' || *c == end_of_data || *c == end_of_text) return false;
  }
  return length >= 1 && length <= static_cast<size_t>(longest_descriptor);
}

int16_t examine_library(const char* path) {
  library_file = dos_fopen(path, "rt");
  if (!library_file) return errno == ENOENT ? library_absent : message::cannot_write;
  bool usable = is_palette_file() != 0;
  if (usable) {
    // The first-line test has moved the stream on, and LibraryCheck must see the descriptor line
    // first.
    std::fseek(library_file, 0, SEEK_SET);
    LibraryCheck check;
    unsigned char chunk[4096];
    size_t got = 0;
    while (!check.faulty && (got = std::fread(chunk, 1, sizeof chunk, library_file)) > 0)
      check.feed(chunk, got);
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

int16_t read_hidden_tail(const char* path, unsigned char** tail, size_t* length) {
  *tail = nullptr;
  *length = 0;
  DosFile file(dos_fopen(path, "rb"));
  if (!file) return message::file_missing;
  const long size = dos_filelength(file.get());
  if (size < 0 || size > library_limit) return message::file_too_large;
  unsigned char* bytes = static_cast<unsigned char*>(dos_malloc(static_cast<size_t>(size) + 1));
  if (!bytes) return message::file_too_large;
  const size_t got = std::fread(bytes, 1, static_cast<size_t>(size), file.get());
  const void* mark = std::memchr(bytes, end_of_text, got);
  if (!mark) {
    dos_free(bytes);
    return 0;
  }
  const size_t start = static_cast<size_t>(static_cast<const unsigned char*>(mark) - bytes);
  // Moved to the front so that the pointer handed out is the one dos_malloc gave: with 100 bytes
  // read and the mark at 90, ten bytes move. The ranges can overlap, hence memmove.
  std::memmove(bytes, bytes + start, got - start);
  *tail = bytes;
  *length = got - start;
  return 0;
}

bool write_hidden_tail(FILE* out, const unsigned char* tail, size_t length) {
  if (length == 0) return true;
  // The tail was read in binary and still has its own line ends, which text mode would expand
  // again. The stream stays binary, so no record may follow.
  if (dos_setmode(out, dos_binary_mode) < 0) return false;
  std::fwrite(tail, 1, length, out);
  return true;
}

void write_record_of(FILE* out, const char* descriptor, size_t length, const PaletteTable& table,
                     const bool named[palette_registers]) {
  std::fprintf(out, "Palette descriptor: ");
  std::fwrite(descriptor, 1, length, out);
  std::fprintf(out, "\n");
  std::fprintf(out, " Register      Hue        Bright        Sat\n");
  std::fprintf(out, "============================================\n");
  for (int16_t r = 0; r < palette_registers; ++r)
    if (named[r]) write_register_line(out, r, table[r]);
  std::fprintf(out, "end\n");
}

void write_record(FILE* out, const char* descriptor, size_t length, const PaletteTable& table, int16_t first,
                  int16_t last) {
  bool named[palette_registers] = {};
  // Both ends must lie within 0 to 15; with first above last nothing is marked and the record gets
  // no register lines.
  for (int16_t r = first; r <= last; ++r) named[r] = true;
  write_record_of(out, descriptor, length, table, named);
}
