// list, check, export and import: library files read and written by TINTA's
// own code, colours through hlsdac on the PC, formats of today's tools.
#include "apps/tinta_palette/commands.h"

#include <sys/stat.h>

#include <cstdio>
#include <set>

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

std::string shown(const std::string& cp437_text) { return utf8_of_cp437(cp437_text); }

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
  std::string name;
  for (unsigned char c : record.descriptor) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    name += plain ? static_cast<char>(c) : '_';
  }
  if (name.find_first_not_of('_') == std::string::npos) name = "record-" + std::to_string(record.number);
  return name;
}

std::string hex_of(Rgb8 c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", c.r, c.g, c.b);
  return text;
}

}  // namespace

size_t choose_record_from(const std::vector<Record>& records, const Arguments& args, size_t none) {
  const std::string name = args.has_name ? descriptor_of(args.name) : std::string();
  if (args.has_name && name.empty()) throw Refusal{"--name needs a descriptor"};
  return choose_record(records, args.record, name, none);
}

std::string descriptor_of(const std::string& name) {
  std::string text, error;
  if (!cp437_of_utf8(name, text, error)) throw Refusal{"--name: " + error};
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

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

int run_check(const Arguments& args) {
  const std::string& path = args.files[0];
  const std::vector<Problem> problems = check_library(path);
  if (problems.empty()) {
    std::printf("%s: ok\n", path.c_str());
    return 0;
  }
  for (const Problem& p : problems) {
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
  if (!args.output.empty() && args.output != "-" && host::same_file(args.output, path)) {
    throw Refusal{"-o " + args.output + " is the same file as " + path + ", which the export would replace"};
  }
  const std::vector<Record> records = read_records(path);
  const size_t none = records.size();
  const size_t chosen = choose_record_from(records, args, none);

  if (chosen == none) {
    if (format != Format::gpl && format != Format::json) {
      throw Refusal{std::string("--format ") + format_name(format) +
                    " exports one record: give --record N or --name DESC"};
    }
    // One GIMP palette per record, in the directory -o names.
    const std::string dir = args.output.empty() ? "." : args.output;
    struct stat st;
    if (format == Format::gpl && (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
      throw Refusal{"-o " + dir + ": every record's palette goes into a directory, and this is none"};
    }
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
      for (int n = 2; !taken.insert(name).second; ++n) name = base + "-" + std::to_string(n);
      files.emplace_back(dir + "/" + name + ".gpl", gpl_text(r));
    }
    // Every place looked at before the first file is written, so that a
    // place that cannot take its file refuses the export as a whole.
    for (const auto& [file, text] : files) {
      std::string error;
      if (!host::output_allowed(file, error)) throw Refusal{error};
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
      if (record.swatches.empty()) {
        throw Refusal{"record " + std::to_string(record.number) +
                      " names no registers: there are no colours to write"};
      }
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

int run_import(const Arguments& args) {
  const std::string& file = args.files[0];
  if (args.into.empty()) throw Refusal{"--into LIB is missing: the library file the record goes into"};
  if (!args.has_name) throw Refusal{"--name DESC is missing: the descriptor of the new record"};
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

  Format format;
  if (!args.format.empty()) {
    if (!format_named(args.format, format)) {
      throw Refusal{"unknown format \"" + args.format + "\" (gpl, jasc, act, hex, json or png)"};
    }
  }
  const std::string bytes = read_input_file(file, largest_palette_file);
  if (args.format.empty() && !format_of_extension(file, format) && !format_of_contents(bytes, format)) {
    throw Refusal{"cannot tell the format of " + file + ": give --format (gpl, jasc, act, hex, json or png)"};
  }
  const std::vector<FileColour> colours = read_colours(bytes, format, file);
  if (colours.empty()) throw Refusal{file + " holds no colours"};
  if (colours.size() > static_cast<size_t>(capacity)) {
    throw Refusal{file + " holds " + std::to_string(colours.size()) + " colours; a record takes at most " +
                  std::to_string(capacity) +
                  (first == 1 ? " (registers 1 to 14; --registers 0-15 takes 16)" : " (registers 0 to 15)")};
  }

  // Each colour's values, found and checked by running hlsdac.
  start_pc();
  Inverter inverter;
  PaletteTable table = {};
  std::vector<std::string> warnings;
  for (size_t i = 0; i < colours.size(); ++i) {
    const int16_t reg = static_cast<int16_t>(first + static_cast<int16_t>(i));
    const Rgb6 wanted = vga6_of(colours[i]);
    GridHls values;
    const Rgb6 got = inverter.nearest(wanted, values);
    const RegisterHls hls = {grid_value(values.hue), grid_value(values.lightness),
                             grid_value(values.saturation)};
    Rgb6 check;
    if (run_hlsdac(reg, hls.lightness, hls.hue, hls.saturation, &check) != 0 || !same_colour(check, got)) {
      throw Refusal{"the values found for colour " + std::to_string(i + 1) + " do not give it back"};
    }
    table[reg] = hls;
    if (!same_colour(got, wanted)) {
      char text[320];
      std::snprintf(
          text, sizeof text,
          "warning: colour %zu (VGA %d,%d,%d, %s) is out of reach of five-decimal values (%s); "
          "register %d gets the nearest, VGA %d,%d,%d (%s)",
          i + 1, wanted.r, wanted.g, wanted.b, hex_of(to_rgb8(wanted)).c_str(),
          why_out_of_reach(wanted) ? why_out_of_reach(wanted) : "hlsdac gives it for no such values", reg,
          got.r, got.g, got.b, hex_of(to_rgb8(got)).c_str());
      warnings.push_back(text);
    }
  }
  const int16_t last = static_cast<int16_t>(first + static_cast<int16_t>(colours.size()) - 1);
  const size_t number = append_record(args.into, descriptor, table, first, last);
  for (const std::string& w : warnings) std::fprintf(stderr, "tinta-palette: %s\n", w.c_str());
  std::printf("%s: record %zu, \"%s\", registers %d to %d\n", args.into.c_str(), number,
              shown(descriptor).c_str(), first, last);
  return 0;
}

}  // namespace tinta_palette
