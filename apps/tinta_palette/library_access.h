// Palette library files through TINTA's own reading and writing: the file's
// directory is mounted as drive C of a fresh PC and the palette file code
// reads, checks and appends to it exactly as the load and save commands do.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "colour/register_hls.h"

namespace tinta_palette {

// One register line of a record as the load takes it.
struct RegisterValue {
  int16_t reg = 0;
  RegisterHls value{};
  int32_t line = 0;
};

struct Record {
  std::string descriptor;  // as TINTA's record list shows it, code page 437
  int32_t line = 0;        // of the descriptor line
  // False when TINTA's load refuses the record (its end line is not
  // exactly "end"); `registers` is then empty.
  bool loadable = true;
  std::vector<RegisterValue> registers;  // in file order
};

// The records of the library at `path`, as the load reads them; a Refusal
// when TINTA refuses the file.
std::vector<Record> read_records(const std::string& path);

// Picks a record by its number from 1 or by its descriptor (the first of
// that descriptor, letters of either case alike); a Refusal when there is
// none. With neither, `none_chosen` is returned.
size_t choose_record(const std::vector<Record>& records, int32_t number, const std::string& name,
                     size_t none_chosen);

struct Problem {
  int32_t line = 0;  // 0: the file as a whole
  std::string what;
};

// Every problem that makes TINTA refuse the file, refuse one of its
// records, or end when one is loaded (a value hlsdac refuses), in line
// order; none for a good file. A Refusal when the file can not be read.
std::vector<Problem> check_library(const std::string& path);

// Appends one record with the registers `named` marks of `table`, in
// ascending order, to the library at `path` (a new file when there is
// none), as the save's append writes it; a Refusal when TINTA's save would
// refuse or the write fails, with the file as it was. Returns the number
// of the new record.
size_t append_record(const std::string& path, const std::string& descriptor, const PaletteTable& table,
                     const bool named[16]);

// The colours a record gives, register by register as the load sets them:
// hlsdac on a fresh PC in mode 18 for each line in file order; a Refusal
// when hlsdac refuses one (TINTA would end there).
struct ShownRegister {
  int16_t reg = 0;
  RegisterHls value{};          // from the last line that names the register
  uint8_t r = 0, g = 0, b = 0;  // 6-bit
};
std::vector<ShownRegister> shown_colours(const Record& record, size_t number);

}  // namespace tinta_palette
