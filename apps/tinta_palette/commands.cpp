// list, check, export and import: library files read and written by TINTA's
// own code, colours through hlsdac on the PC, formats of today's tools.
#include "apps/tinta_palette/commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include "apps/tinta_palette/colour_pick.h"
#include "apps/tinta_palette/cp437.h"
#include "apps/tinta_palette/inversion.h"
#include "apps/tinta_palette/library_access.h"
#include "apps/tinta_palette/palette_formats.h"
#include "apps/tinta_palette/png_palette.h"
#include "apps/tinta_palette/refusal.h"
#include "apps/tinta_palette/whole_files.h"
#include "host/output_target.h"
#include "palfile/library_write.h"

namespace tinta_palette {
namespace {

// Palette files are small; anything larger is not one.
constexpr size_t largest_palette_file = 16 * 1024 * 1024;

// Descriptors are kept and compared as CP437 bytes; this turns one into UTF-8 only for printing.
std::string shown(const std::string& cp437_text) { return utf8_of_cp437(cp437_text); }

// The index counts from 0 and must lie inside `records`; the number given out counts from 1, as
// --record does. Each swatch carries the 6-bit colour and its 8-bit form, so the format writers
// need not convert.
ExportRecord export_record(const std::vector<Record>& records, size_t index) {
  ExportRecord out;
  out.number = index + 1;
  out.descriptor = records[index].descriptor;
  for (const ShownRegister& s : shown_colours(records[index], index + 1)) {
    Swatch w;
    w.reg = s.reg;
    w.value = s.value;
    w.vga6 = {s.r, s.g, s.b};
    w.rgb8 = to_rgb8(w.vga6);
    out.swatches.push_back(w);
  }
  return out;
}

// A file name made of the descriptor: letters, digits, - and _ kept,
// everything else _, so it can lead nowhere but into the directory.
std::string file_name_of(const ExportRecord& record) {
  // Works byte by byte on the CP437 text, so an accented letter becomes one underscore: "MY SET/2"
  // gives "MY_SET_2". Different descriptors can end up with the same name, which run_export sorts
  // out.
  std::string name;
  for (unsigned char c : record.descriptor) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    name += plain ? static_cast<char>(c) : '_';
  }
  // An empty name, or one of underscores alone, says nothing about its record, so the third record
  // becomes "record-3".
  if (name.find_first_not_of('_') == std::string::npos) name = "record-" + std::to_string(record.number);
  return name;
}

// Eight bytes hold the # sign, six hex digits and the closing zero.
std::string hex_of(Rgb8 c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", c.r, c.g, c.b);
  return text;
}

std::string vga_text(Rgb6 c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// A whole decimal number from 1 to `most`, or 0.
size_t whole_number(const std::string& text, size_t most) {
  // At most six digits pass, so std::stoul can neither overflow nor throw. "0" gives 0 as well,
  // which callers treat as no valid number; "007" gives 7.
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
  const size_t n = std::stoul(text);
  return n <= most ? n : 0;
}

// Which of a file's colours an import takes: --take's positions (from 1,
// 0 when not given) and --pick's count (0 when not given).
struct Selection {
  size_t take_first = 0, take_last = 0;
  size_t pick = 0;
};

// Checks the form of the options alone, before the palette file is read; whether the positions
// exist in the file is checked in `selected`.
Selection selection_of(const Arguments& args, int16_t capacity) {
  Selection s;
  if (!args.take.empty()) {
    const size_t dash = args.take.find('-');
    if (dash != std::string::npos) {
      // Splits at the first dash: "3-5" gives 3 and 5. In "1-2-3" the rest "2-3" is no whole
      // number, so the last position stays 0.
      s.take_first = whole_number(args.take.substr(0, dash), 65535);
      s.take_last = whole_number(args.take.substr(dash + 1), 65535);
    }
    // One test covers a missing dash, a bad number and a reversed range, since each leaves the
    // first at 0 or the last below it: "5-" gives 5 and 0.
    if (s.take_first == 0 || s.take_last < s.take_first)
      throw Refusal{"--take takes the positions FIRST-LAST of the colours in the file, from 1, as 1-14"};
  }
  if (!args.pick.empty()) {
    s.pick = whole_number(args.pick, static_cast<size_t>(capacity));
    if (s.pick == 0) {
      throw Refusal{"--pick takes how many colours to pick, 1 to " + std::to_string(capacity) +
                    (capacity == 14 ? " (16 with --registers 0-15)" : "")};
    }
  }
  return s;
}

// --take is applied before --pick, so the pick chooses only among the colours at the positions
// taken. With neither option the colours come back unchanged.
std::vector<FileColour> selected(const std::vector<FileColour>& colours, const Selection& s,
                                 const std::string& file) {
  std::vector<FileColour> out = colours;
  if (s.take_first > 0) {
    // Since selection_of has made sure that the first position is from 1 to the last, this check
    // is enough to keep both iterators below in range.
    if (s.take_last > out.size()) {
      throw Refusal{"--take " + std::to_string(s.take_first) + "-" + std::to_string(s.take_last) + ": " +
                    file + " holds " + std::to_string(out.size()) + " colours"};
    }
    // Turns positions from 1, both included, into a half-open range: 3-5 copies from begin + 2 up
    // to begin + 5, three colours.
    out = std::vector<FileColour>(out.begin() + static_cast<ptrdiff_t>(s.take_first - 1),
                                  out.begin() + static_cast<ptrdiff_t>(s.take_last));
  }
  if (s.pick > 0) {
    if (s.pick > out.size()) {
      throw Refusal{"--pick " + std::to_string(s.pick) + ": " + file + " holds only " +
                    std::to_string(out.size()) + " colours" +
                    (s.take_first > 0 ? " at the positions taken" : "")};
    }
    // The pick compares the colours as the VGA shows them, not as the file gives them, so two file
    // colours that fall on one VGA colour count as one.
    std::vector<Rgb8> shown;
    std::set<uint32_t> different;
    for (const FileColour& c : out) {
      shown.push_back(to_rgb8(vga6_of(c)));
      // Packs the three bytes into one 24-bit key, so the set's size is the number of different
      // colours.
      different.insert(uint32_t(shown.back().r) << 16 | uint32_t(shown.back().g) << 8 | shown.back().b);
    }
    // pick_colours keeps a distance for every pair of different colours: 1024 of them already need
    // 1024 x 1024 doubles, 8 MiB.
    if (different.size() > most_picked_from) {
      throw Refusal{"--pick " + std::to_string(s.pick) + ": " + file + " holds " +
                    std::to_string(different.size()) + " different colours" +
                    (s.take_first > 0 ? " at the positions taken" : "") + "; --pick chooses among at most " +
                    std::to_string(most_picked_from) + " (--take FIRST-LAST narrows them first)"};
    }
    std::vector<FileColour> picked;
    // The positions come back in ascending order, so the picked colours keep the file's order.
    // There can be fewer than asked for: five colours of which three differ give three with --pick
    // 4.
    for (size_t at : pick_colours(shown, s.pick)) picked.push_back(out[at]);
    out = picked;
  }
  return out;
}

// The register of each colour: its own when the file gives them (a JSON
// export), which must then lie in the range --registers gives, else one
// after another from `first`.
std::vector<int16_t> registers_of(const std::vector<FileColour>& colours, const Arguments& args,
                                  int16_t first, const std::string& file) {
  std::vector<int16_t> registers;
  size_t own = 0;
  // A negative reg marks a colour without a register of its own; the count tells none, some and
  // all apart.
  for (const FileColour& c : colours) own += c.reg >= 0;
  if (own == 0) {
    // The caller has already held the number of colours to the capacity, so the numbering from
    // `first` ends at 14 or 15 at the latest.
    for (size_t i = 0; i < colours.size(); ++i) registers.push_back(static_cast<int16_t>(first + i));
    return registers;
  }
  if (own != colours.size())
    throw Refusal{file +
                  ": some colours name their register and some do not; give every colour a register or none"};
  // Indexed by register number, so each colour's reg has to be 0 to 15 here.
  bool taken[16] = {};
  const int16_t last = first == 0 ? 15 : 14;
  for (const FileColour& c : colours) {
    if (taken[c.reg]) throw Refusal{file + ": register " + std::to_string(c.reg) + " is given two colours"};
    taken[c.reg] = true;
    // The range binds only when --registers was given; without it, a file that names register 0 or
    // 15 keeps it.
    if (args.registers_given && (c.reg < first || c.reg > last)) {
      throw Refusal{file + " gives a colour to register " + std::to_string(c.reg) + ", outside --registers " +
                    args.registers + "; a colour stays in its register (leave out --registers to take them " +
                    "as the file gives them)"};
    }
    registers.push_back(c.reg);
  }
  return registers;
}

// The directory that takes one palette file per record: there already, or
// made now when its parent is there. Whether it was made.
bool directory_for_palettes(const std::string& dir) {
  // stat follows symbolic links, so a link to a directory is accepted as one.
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode))
      throw Refusal{"-o " + dir + ": every record's palette goes into a directory, and this is a file"};
    return false;
  }
  // Trailing slashes go first, or the last slash would not be the one before the directory's own
  // name: "a/b/" becomes "a/b" and its parent "a".
  std::string parent = dir;
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  const size_t slash = parent.rfind('/');
  // A name without a slash has the current directory as parent, and "/pals" has the root; a plain
  // substr would leave an empty string for the latter.
  parent = slash == std::string::npos ? "." : slash == 0 ? "/" : parent.substr(0, slash);
  if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    throw Refusal{"cannot make the directory " + dir + " for the palettes, because " + parent +
                  " does not exist (GIMP makes its palette folder the first time it runs; start GIMP once, "
                  "or make the folder yourself)"};
  }
  // Makes one level only, which is why the parent was checked first. The umask narrows the
  // permissions.
  if (::mkdir(dir.c_str(), 0777) != 0)
    throw Refusal{"cannot make the directory " + dir + " for the palettes: " + std::strerror(errno)};
  // True tells the caller that the directory is its own to remove if the export is then refused.
  return true;
}

// "registers 1 to 14", or the registers one by one when there are gaps.
std::string registers_text(const bool named[16]) {
  // At least one register must be named, since the first and last elements are read below;
  // run_import refuses an empty selection before it gets here.
  std::vector<int> regs;
  for (int r = 0; r < 16; ++r)
    if (named[r]) regs.push_back(r);
  if (regs.size() == 1) return "register " + std::to_string(regs[0]);
  // The numbers are ascending and different, so they have no gap exactly when the span equals
  // their count: 1, 2, 3 spans 3, but 1, 2, 5 spans 5 and is written "registers 1, 2 and 5".
  if (regs.back() - regs.front() + 1 == static_cast<int>(regs.size()))
    return "registers " + std::to_string(regs.front()) + " to " + std::to_string(regs.back());
  std::string text = "registers ";
  for (size_t i = 0; i < regs.size(); ++i)
    text += (i == 0 ? "" : i + 1 == regs.size() ? " and " : ", ") + std::to_string(regs[i]);
  return text;
}

}  // namespace

size_t choose_record_from(const std::vector<Record>& records, const Arguments& args, size_t none) {
  const std::string name = args.has_name ? descriptor_of(args.name) : std::string();
  // An empty string is what choose_record gets when no name was given, so an empty --name has to
  // be refused here to be told apart from that.
  if (args.has_name && name.empty()) throw Refusal{"--name needs a descriptor"};
  return choose_record(records, args.record, name, none);
}

// The conversion comes before the capitals, so the loop sees one byte per character and changes
// only a to z; accented letters stay as typed. Import and lookup both go through here, so the same
// --name finds the record it made.
std::string descriptor_of(const std::string& name) {
  std::string text, error;
  if (!cp437_of_utf8(name, text, error)) throw Refusal{"--name: " + error};
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// The status is 0 even when a record is one that TINTA refuses; run_check is the command whose
// status reports problems.
int run_list(const Arguments& args) {
  const std::string& path = args.files[0];
  const std::vector<Record> records = read_records(path);
  std::printf("%s: %zu record%s\n", path.c_str(), records.size(), records.size() == 1 ? "" : "s");
  for (size_t i = 0; i < records.size(); ++i) {
    const Record& r = records[i];
    std::printf("\n%3zu  %s\n", i + 1, shown(r.descriptor).c_str());
    if (!r.loadable) {
      std::printf("     TINTA refuses to load it: its end line is not exactly \"end\"\n");
      continue;
    }
    if (r.registers.empty()) {
      std::printf("     no register lines: loading it changes nothing\n");
      continue;
    }
    std::printf("     register      hue  lightness  saturation\n");
    for (const RegisterValue& v : r.registers) {
      std::printf("     %8d  %7.5f    %7.5f     %7.5f\n", v.reg, static_cast<double>(v.value.hue),
                  static_cast<double>(v.value.lightness), static_cast<double>(v.value.saturation));
    }
  }
  return 0;
}

// The status is 0 for a library without problems and 1 otherwise, so scripts can test it.
int run_check(const Arguments& args) {
  const std::string& path = args.files[0];
  const std::vector<Problem> problems = check_library(path);
  if (problems.empty()) {
    std::printf("%s: ok\n", path.c_str());
    return 0;
  }
  for (const Problem& p : problems) {
    // A line number of 0 marks a problem with no line to point to, so the number is left out.
    if (p.line > 0)
      std::printf("%s:%d: %s\n", path.c_str(), static_cast<int>(p.line), p.what.c_str());
    else
      std::printf("%s: %s\n", path.c_str(), p.what.c_str());
  }
  return 1;
}

int run_export(const Arguments& args) {
  if (args.format.empty()) throw Refusal{"--format is missing (gpl, jasc, act, hex, json or png)"};
  Format format;
  if (!format_named(args.format, format)) {
    throw Refusal{"unknown format \"" + args.format + "\" (gpl, jasc, act, hex, json or png)"};
  }
  const std::string& path = args.files[0];
  // Tested before anything is read or written. "-" is passed over because it stands for standard
  // output, not a file.
  if (!args.output.empty() && args.output != "-" && host::same_file(args.output, path)) {
    throw Refusal{"-o " + args.output + " is the same file as " + path + ", which the export would replace"};
  }
  const std::vector<Record> records = read_records(path);
  // One past the last index can never be a real record, so it serves as the answer for no record
  // chosen.
  const size_t none = records.size();
  const size_t chosen = choose_record_from(records, args, none);

  if (chosen == none) {
    if (format != Format::gpl && format != Format::json) {
      throw Refusal{std::string("--format ") + format_name(format) +
                    " exports one record: give --record N or --name DESC"};
    }
    // One GIMP palette per record, in the directory -o names: made when
    // it is not there yet and its parent is (GIMP makes its palette folder
    // only when it first runs).
    const std::string dir = args.output.empty() ? "." : args.output;
    // Remembered so that a refusal further down removes only a directory made by this run.
    bool made_dir = false;
    if (format == Format::gpl) made_dir = directory_for_palettes(dir);
    std::vector<ExportRecord> all;
    for (size_t i = 0; i < records.size(); ++i) all.push_back(export_record(records, i));
    if (format == Format::json) {
      write_output(args.output.empty() ? "-" : args.output, json_text(all));
      return 0;
    }
    // Records of one name get -2, -3, ... after it, passing over any name
    // an earlier record already has, so no file takes another's place.
    std::set<std::string> taken;
    std::vector<std::pair<std::string, std::string>> files;
    for (const ExportRecord& r : all) {
      const std::string base = file_name_of(r);
      std::string name = base;
      // insert fails while the name is taken, so the loop runs until a free one is found. Records
      // A, A and A-2 become A, A-2 and A-2-2.
      for (int n = 2; !taken.insert(name).second; ++n) name = base + "-" + std::to_string(n);
      files.emplace_back(dir + "/" + name + ".gpl", gpl_text(r));
    }
    // Every place looked at before the first file is written, so that a
    // place that cannot take its file refuses the export as a whole.
    for (const auto& [file, text] : files) {
      std::string error;
      if (!host::output_allowed(file, error)) {
        // rmdir removes only an empty directory, and at this point no palette has been written.
        if (made_dir) ::rmdir(dir.c_str());
        throw Refusal{error};
      }
    }
    for (const auto& [file, text] : files) {
      write_output(file, text);
      std::printf("%s\n", file.c_str());
    }
    return 0;
  }

  const ExportRecord record = export_record(records, chosen);
  std::string bytes;
  switch (format) {
    case Format::gpl:
      bytes = gpl_text(record);
      break;
    case Format::jasc:
      bytes = jasc_text(record);
      break;
    case Format::hex:
      bytes = hex_text(record);
      break;
    case Format::json:
      bytes = json_text(record);
      break;
    case Format::act:
    case Format::png:
      // These two formats need at least one colour; the text formats above are written even for a
      // record without registers.
      if (record.swatches.empty()) {
        throw Refusal{"record " + std::to_string(record.number) +
                      " names no registers: there are no colours to write"};
      }
      // Text goes to standard output by default, but binary data only when asked for with -o -, so
      // that it does not land on a terminal by accident.
      if (args.output.empty()) {
        throw Refusal{std::string("--format ") + format_name(format) +
                      " writes a binary file: give -o FILE (or -o - for standard output)"};
      }
      bytes = format == Format::act ? act_bytes(record) : swatch_png(record.swatches);
      break;
  }
  write_output(args.output.empty() ? "-" : args.output, bytes);
  return 0;
}

// Every check, the search for values and their proof come before append_record, so a refusal on
// the way leaves the library as it was.
int run_import(const Arguments& args) {
  const std::string& file = args.files[0];
  if (args.into.empty()) throw Refusal{"--into LIB is missing: the library file the record goes into"};
  if (!args.has_name) throw Refusal{"--name DESC is missing: the descriptor of the new record"};
  // The first register and the number of registers go together: 1 with 14, or 0 with 16.
  // registers_of works out the last register from the first.
  int16_t first = 1, capacity = 14;
  if (args.registers == "0-15") {
    first = 0;
    capacity = 16;
  } else if (args.registers != "1-14") {
    throw Refusal{"--registers takes 1-14 or 0-15"};
  }
  const std::string descriptor = descriptor_of(args.name);
  if (!descriptor_allowed(descriptor.c_str())) {
    throw Refusal{
        "--name: a descriptor is 1 to 32 characters, without line ends and without the character "
        "U+00A0 (byte 0xFF, the end of TINTA's data)"};
  }
  const Selection selection = selection_of(args, capacity);

  Format format;
  if (!args.format.empty()) {
    if (!format_named(args.format, format)) {
      throw Refusal{"unknown format \"" + args.format + "\" (gpl, jasc, act, hex, json or png)"};
    }
  }
  const std::string bytes = read_input_file(file, largest_palette_file);
  // The order matters: --format wins, then the file's extension, and the contents are looked at
  // only when both say nothing.
  if (args.format.empty() && !format_of_extension(file, format) && !format_of_contents(bytes, format)) {
    throw Refusal{"cannot tell the format of " + file + ": give --format (gpl, jasc, act, hex, json or png)"};
  }
  ReadNotes notes;
  std::vector<FileColour> colours = read_colours(bytes, format, file, &notes);
  std::vector<std::string> said = notes.said;
  if (notes.black_left_out > 0) {
    // With 20 colours followed by 236 black entries, `colours` holds 20; --take 18-24 must still
    // count into the black ones, so the whole table is put back.
    if (selection.take_first > 0) {
      // Positions count every entry of the table.
      colours = notes.whole_table;
    } else {
      said.push_back(file + ": a colour table of 256 entries without a count of colours; the " +
                     std::to_string(notes.black_left_out) + " black entries after colour " +
                     std::to_string(colours.size()) +
                     " are taken as unused (--take 1-N takes the first N entries whatever they are)");
    }
  }
  if (colours.empty()) throw Refusal{file + " holds no colours"};
  colours = selected(colours, selection, file);
  // Checked after the selection, so a file of 256 colours is accepted once --take or --pick has
  // brought it down to the capacity.
  if (colours.size() > static_cast<size_t>(capacity)) {
    throw Refusal{file + " holds " + std::to_string(colours.size()) + " colours; a record takes at most " +
                  std::to_string(capacity) +
                  (first == 1 ? " (registers 1 to 14; --registers 0-15 takes 16)" : " (registers 0 to 15)") +
                  ": --take FIRST-LAST takes the colours at those positions, --pick " +
                  std::to_string(capacity) + " the " + std::to_string(capacity) +
                  " that stand best for all of them"};
  }
  const std::vector<int16_t> registers = registers_of(colours, args, first, file);

  // Each colour's values, found and checked by running hlsdac.
  start_pc();
  // Made after start_pc because its searches run hlsdac on the PC; the one inverter serves all the
  // colours.
  Inverter inverter;
  PaletteTable table = {};
  bool named[16] = {};
  std::vector<std::string> warnings;
  for (size_t i = 0; i < colours.size(); ++i) {
    const int16_t reg = registers[i];
    const Rgb6 wanted = vga6_of(colours[i]);
    GridHls values;
    // Returns the colour that the values really give, which differs from the wanted one when that
    // is out of reach.
    const Rgb6 got = inverter.nearest(wanted, values);
    const RegisterHls hls = {grid_value(values.hue), grid_value(values.lightness),
                             grid_value(values.saturation)};
    Rgb6 check;
    // Runs the values once more in the register they are meant for, in the form in which they will
    // be stored. run_hlsdac takes lightness before hue, unlike RegisterHls, so the order of these
    // arguments must not be tidied to match.
    if (run_hlsdac(reg, hls.lightness, hls.hue, hls.saturation, &check) != 0 || !same_colour(check, got)) {
      throw Refusal{"the values found for colour " + std::to_string(i + 1) + " do not give it back"};
    }
    table[reg] = hls;
    named[reg] = true;
    if (!same_colour(got, wanted)) {
      // The file's own colour, the VGA colour it stands for, and the one
      // the register gets.
      const Rgb8 shown_8 = to_rgb8(wanted);
      // When widening the VGA colour gives back the file's own 8-bit colour, the warning leaves
      // out the second hex value, which would only repeat the first.
      const bool exact_8 =
          shown_8.r == colours[i].rgb8.r && shown_8.g == colours[i].rgb8.g && shown_8.b == colours[i].rgb8.b;
      const std::string own = colours[i].has_vga6
                                  ? "VGA " + vga_text(wanted) + " in the file"
                                  : hex_of(colours[i].rgb8) + " in the file, VGA " + vga_text(wanted) +
                                        (exact_8 ? "" : " or " + hex_of(shown_8));
      // Null means that no particular reason is known, and the general wording below is used.
      const char* why = why_out_of_reach(wanted);
      warnings.push_back("warning: colour " + std::to_string(i + 1) + " (" + own +
                         ") is out of reach of five-decimal values (" +
                         (why ? why : "hlsdac gives it for no such values") + "); register " +
                         std::to_string(reg) + " gets the nearest, VGA " + vga_text(got) + " (" +
                         hex_of(to_rgb8(got)) + ")");
    }
  }
  // The only step that changes the library, reached when every colour has its values.
  const size_t number = append_record(args.into, descriptor, table, named);
  // Notes and warnings wait until the record is in, so a refused import prints none of them. They
  // go to standard error, which leaves standard output with the result line alone.
  for (const std::string& n : said) std::fprintf(stderr, "tinta-palette: note: %s\n", n.c_str());
  for (const std::string& w : warnings) std::fprintf(stderr, "tinta-palette: %s\n", w.c_str());
  std::printf("%s: record %zu, \"%s\", %s\n", args.into.c_str(), number, shown(descriptor).c_str(),
              registers_text(named).c_str());
  return 0;
}

}  // namespace tinta_palette
