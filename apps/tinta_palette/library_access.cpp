// Library files read, checked and appended to by the palette file code on
// the PC, the way TINTA's load and save commands do it.
#include "apps/tinta_palette/library_access.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "apps/tinta_palette/cp437.h"
#include "apps/tinta_palette/refusal.h"
#include "apps/tinta_palette/vga_colours.h"
#include "palfile/library.h"
#include "palfile/library_write.h"
#include "palfile/messages.h"
#include "palfile/register_line.h"
#include "pc/dos_files.h"
#include "pc/machine.h"

namespace tinta_palette {
namespace {

// A line of a library file as next_line copies it, with its terminator.
constexpr size_t line_size = 80;

// Must be called straight after the call that failed, before another one changes errno.
std::string system_reason() { return std::strerror(errno); }

// Mounts the directory of `path` as drive C of a fresh PC and returns the
// file's DOS name there. An existing file must be a regular file; a new one
// needs its directory.
std::string mount(const std::string& path, bool must_exist) {
  const size_t slash = path.rfind('/');
  // "a.pal" gives ".", "/a.pal" gives "/" and "lib/a.pal" gives "lib". A path that ends in a slash
  // leaves an empty base, refused below.
  const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty() || base == "." || base == "..") throw Refusal{path + ": not a file name"};

  struct stat st;
  // These stand as they are for a file yet to be created, which realpath could not resolve.
  std::string real_dir = dir, real_base = base;
  if (stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) throw Refusal{path + " is not a file"};
    if (access(path.c_str(), R_OK) != 0) throw Refusal{"cannot read " + path + ": " + system_reason()};
    // The file itself, wherever a link leads: its directory is the drive.
    char real[PATH_MAX];
    if (!realpath(path.c_str(), real)) throw Refusal{"cannot open " + path + ": " + system_reason()};
    const std::string r = real;
    const size_t s = r.rfind('/');
    real_dir = s == 0 ? "/" : r.substr(0, s);
    real_base = r.substr(s + 1);
  } else if (must_exist || errno != ENOENT) {
    throw Refusal{"cannot open " + path + ": " + system_reason()};
  } else if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    throw Refusal{"cannot create " + path + ": no such directory"};
  }
  // The resolved name is tested, not the one typed, because it is the one opened on the drive: a
  // plainly named link to a file with a colon in its name is refused.
  for (unsigned char c : real_base) {
    if (c < 32 || std::strchr("\\*?<>|\":", c)) {
      throw Refusal{path +
                    ": TINTA can not open a file of this name (DOS names hold no \\ * ? < > | \" : "
                    "or control characters)"};
    }
  }
  start_pc(real_dir.c_str());
  return real_base;
}

// Numbers other than the two tested here get the plain message at the end, so a caller may pass on
// whatever the reader returned.
std::string refusal_text(const std::string& path, int16_t message_number) {
  if (message_number == message::file_too_large) {
    return path + " is too long for TINTA, which reads files shorter than 64 KiB";
  }
  if (message_number == message::not_palette_file) {
    return path + " is not a palette library TINTA can read (tinta-palette check " + path + " says why)";
  }
  return "cannot read " + path;
}

// The line number (from 1) of position `pos` of library_text.
int32_t line_of(uint16_t pos) {
  int32_t line = 1;
  for (uint16_t i = 0; i < pos; ++i)
    if (library_text[i] == '\n') ++line;
  return line;
}

// The line without its line feed. `pos` is a copy, so scan_pos stays put; the text must end in
// end_of_data, or the loop would run past it.
std::string line_at(uint16_t pos) {
  std::string text;
  while (library_text[pos] != '\n' && library_text[pos] != end_of_data)
    text += static_cast<char>(library_text[pos++]);
  return text;
}

// Moves scan_pos to the start of record k (from 0).
void go_to_record(int16_t k) {
  // Records are found only by walking forward, so each call begins again at the top, wherever
  // scan_pos was. `k` must be below the count from scan_records.
  scan_pos = 0;
  for (int16_t i = 0; i < k; ++i) skip_record();
}

// Null means that the code does not concern one of the three values, and refused_value_text then
// names only the register and the code.
const char* value_name(int16_t code) {
  switch (code) {
    case 2:
      return "lightness";
    case 3:
      return "hue";
    case 9:
      return "saturation";
    default:
      return nullptr;
  }
}

std::string refused_value_text(int16_t code, int16_t reg, const RegisterHls& v) {
  char text[160];
  const char* name = value_name(code);
  if (name) {
    const float value = code == 2 ? v.lightness : code == 3 ? v.hue : v.saturation;
    std::snprintf(text, sizeof text,
                  "register %d: the %s %g is outside 0 to 1; loading this record ends TINTA with "
                  "\"hlsdac error # %d\"",
                  reg, name, static_cast<double>(value), code);
  } else {
    std::snprintf(text, sizeof text, "register %d: loading this record ends TINTA with \"hlsdac error # %d\"",
                  reg, code);
  }
  return text;
}

}  // namespace

// The text and the position in it are globals of the palette code, so each record is copied out
// before free_library, and only one library can be worked on at a time.
std::vector<Record> read_records(const std::string& path) {
  const std::string name = mount(path, true);
  const int16_t refusal = read_library_file(name.c_str());
  if (refusal != 0) throw Refusal{refusal_text(path, refusal)};
  int16_t count = 0;
  scan_records(&count);
  std::vector<Record> records;
  for (int16_t k = 0; k < count; ++k) {
    Record record;
    go_to_record(k);
    // Taken before skip_record_head moves scan_pos, so it is the line where the record starts.
    record.line = line_of(scan_pos);
    // The descriptor as TINTA's record list shows it: at most 32
    // characters, up to the first byte 0.
    record.descriptor = record_names[k];
    skip_record_head();
    record.loadable = load_lines_well_formed();
    // A record that can not be loaded still goes into the list, without registers, so that the
    // record numbers match the file.
    if (record.loadable) {
      char line[line_size];
      for (;;) {
        // next_line moves scan_pos on, so the start of the line is kept for its number.
        const uint16_t at = scan_pos;
        if (next_line(line) != 0 || std::strcmp(line, "end") == 0) break;
        RegisterValue v;
        v.line = line_of(at);
        // The result is not needed, as load_lines_well_formed has already accepted the lines of
        // this record.
        parse_register_line(line, &v.reg, &v.value.hue, &v.value.lightness, &v.value.saturation);
        record.registers.push_back(v);
      }
    }
    records.push_back(record);
  }
  free_library();
  return records;
}

// A number takes precedence over a name, and 0 or an empty name counts as not given. Number 1 is
// index 0. `name` is in code page 437, like the descriptors, and of several records with the same
// name the first is chosen.
size_t choose_record(const std::vector<Record>& records, int32_t number, const std::string& name,
                     size_t none_chosen) {
  if (number > 0) {
    if (static_cast<size_t>(number) > records.size()) {
      throw Refusal{"there is no record " + std::to_string(number) + ": the file holds " +
                    std::to_string(records.size())};
    }
    return static_cast<size_t>(number) - 1;
  }
  if (!name.empty()) {
    for (size_t i = 0; i < records.size(); ++i) {
      const std::string& d = records[i].descriptor;
      // The sizes are compared first because std::equal reads as many characters of `name` as the
      // descriptor has.
      if (d.size() == name.size() && std::equal(d.begin(), d.end(), name.begin(), [](char a, char b) {
            return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
          })) {
        return i;
      }
    }
    throw Refusal{"there is no record named \"" + utf8_of_cp437(name) + "\""};
  }
  return none_chosen;
}

std::vector<Problem> check_library(const std::string& path) {
  const std::string name = mount(path, true);
  std::vector<Problem> problems;
  const int16_t verdict = read_library_file(name.c_str());
  if (verdict == message::file_missing) throw Refusal{"cannot read " + path};
  if (verdict == message::file_too_large) {
    problems.push_back({0, "the file is too long for TINTA, which reads files shorter than 64 KiB"});
    return problems;
  }
  if (verdict != 0) {
    // Refused: read the text again to say why.
    library_file = dos_fopen(name.c_str(), "rt");
    if (!library_file) throw Refusal{"cannot read " + path + ": " + system_reason()};
    if (dos_filelength(library_file) > library_limit) {
      // Too long as well, and not read further.
      if (!is_palette_file())
        problems.push_back({1, "the first line does not begin with \"Palette descriptor:\""});
      // This path returns before read_library, so it closes the shared handle itself and clears
      // it, leaving no stale pointer behind.
      std::fclose(library_file);
      library_file = nullptr;
      problems.push_back({0, "the file is too long for TINTA, which reads files shorter than 64 KiB"});
      return problems;
    }
    const int32_t characters = read_library();
    if (characters < 0) throw Refusal{"cannot read " + path + ": out of memory"};
    LibraryCheck check;
    // The lambda captures nothing; the list reaches it through report_context, which must
    // therefore be set before the first feed.
    check.report = [](void* context, int32_t line, const char* what) {
      static_cast<std::vector<Problem>*>(context)->push_back({line, what});
    };
    check.report_context = &problems;
    for (int32_t i = 0; i < characters; ++i) check.feed(library_text[i]);
    check.finish();
  }

  // The records as the load walks them: their end lines, and every value of
  // a register line through hlsdac on a fresh PC.
  int16_t count = 0;
  scan_records(&count);
  for (int16_t k = 0; k < count; ++k) {
    go_to_record(k);
    const std::string descriptor = line_at(scan_pos);
    skip_record_head();
    char line[line_size];
    for (;;) {
      const uint16_t at = scan_pos;
      if (next_line(line) != 0) break;
      // The prefix ends the walk, the exact word makes a good ending: "end " with a trailing blank
      // is reported, and the walk still goes on to the next record.
      if (std::strncmp(line, "end", 3) == 0) {
        if (std::strcmp(line, "end") != 0) {
          problems.push_back(
              {line_of(at), "record " + std::to_string(k + 1) +
                                " ends with a line that is not exactly \"end\", so TINTA's load "
                                "does not stop there and refuses the record"});
        }
        break;
      }
      int16_t reg;
      RegisterHls v;
      // Lines that do not parse have no values to run and are passed over here.
      if (parse_register_line(line, &reg, &v.hue, &v.lightness, &v.saturation) != 0) continue;
      // Only the return code matters in this check, so no colour is asked for.
      const int16_t code = run_hlsdac(reg, v.lightness, v.hue, v.saturation, nullptr);
      if (code != 0) problems.push_back({line_of(at), refused_value_text(code, reg, v)});
    }
  }
  free_library();
  std::stable_sort(problems.begin(), problems.end(),
                   [](const Problem& a, const Problem& b) { return a.line < b.line; });
  return problems;
}

// Returns the number of the new record, from 1. The file is examined before it is opened for
// writing, so a refused one is left untouched.
size_t append_record(const std::string& path, const std::string& descriptor, const PaletteTable& table,
                     const bool named[16]) {
  const std::string name = mount(path, false);
  size_t before = 0;
  FILE* out = nullptr;
  const int16_t found = examine_library(name.c_str());
  if (found == library_absent) {
    // Mode "wt" empties an existing file, so it is used only when examine_library found none.
    out = dos_fopen(name.c_str(), "wt");
    if (!out) throw Refusal{"cannot create " + path + ": " + system_reason()};
  } else if (found == message::cannot_write) {
    throw Refusal{"cannot read " + path + ", so it is not written to"};
  } else if (found != 0) {
    throw Refusal{refusal_text(path, message::not_palette_file)};
  } else {
    // Read only to count the records, and freed before the file is opened again; `before` stays 0
    // if the read is refused.
    if (read_library_file(name.c_str()) == 0) {
      int16_t count = 0;
      scan_records(&count);
      before = static_cast<size_t>(count);
      free_library();
    }
    int16_t refusal = 0;
    out = open_for_append(name.c_str(), &refusal);
    // Tested ahead of the null check, since this refusal has a reason of its own that errno would
    // not give.
    if (refusal == message::file_too_large) {
      throw Refusal{path + " is longer than 64,000 bytes: TINTA appends no record to it"};
    }
    if (!out) throw Refusal{"cannot write " + path + ": " + system_reason()};
  }
  write_record_of(out, descriptor.data(), descriptor.size(), table, named);
  // Buffered text may reach the file only now, so a full disk can first show here.
  if (std::fclose(out) == EOF)
    throw Refusal{"cannot write " + path + ": " + system_reason() + "; it is as it was"};
  // A library of three records gives 4, a new file 1.
  return before + 1;
}

// Plays the record's lines on a fresh PC in file order and reads the colours back from the VGA
// afterwards, so the result is what stands after the whole load.
std::vector<ShownRegister> shown_colours(const Record& record, size_t number) {
  if (!record.loadable) {
    throw Refusal{"record " + std::to_string(number) +
                  " can not be loaded: its end line is not exactly \"end\" (tinta-palette check says more)"};
  }
  start_pc();
  bool named[16] = {};
  RegisterHls values[16] = {};
  for (const RegisterValue& v : record.registers) {
    const int16_t code = run_hlsdac(v.reg, v.value.lightness, v.value.hue, v.value.saturation, nullptr);
    if (code != 0) {
      throw Refusal{"record " + std::to_string(number) + ", line " + std::to_string(v.line) + ": " +
                    refused_value_text(code, v.reg, v.value)};
    }
    // `v.reg` indexes both arrays and must lie in 0 to 15. A later line for the same register
    // replaces the earlier one, as it does on the VGA.
    named[v.reg] = true;
    values[v.reg] = v.value;
  }
  std::vector<ShownRegister> shown;
  for (int16_t r = 0; r < 16; ++r) {
    // The result is in register order, not file order: lines for 5, 2 and 5 give 2 and then 5,
    // with the values of the last line.
    if (!named[r]) continue;
    const Rgb6 c = pc::machine().vga.colour_of(r);
    shown.push_back({r, values[r], c.r, c.g, c.b});
  }
  return shown;
}

}  // namespace tinta_palette
