// Today's palette formats: GIMP/Inkscape palettes (GPL), JASC-PAL, Adobe
// Color Tables (ACT), one hex colour a line (HEX), JSON and PNG swatches.
// Writers for a record's colours and readers that give a file's colours.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "apps/tinta_palette/vga_colours.h"
#include "colour/register_hls.h"

namespace tinta_palette {

enum class Format { gpl, jasc, act, hex, json, png };

// "gpl", "jasc", ...: false for a name that is none of them.
bool format_named(const std::string& name, Format& format);
const char* format_name(Format format);
// The format a file name's extension stands for (.gpl, .pal, .act, .hex,
// .json, .png); false when it stands for none.
bool format_of_extension(const std::string& path, Format& format);
// The format the first bytes of a file show; false when they show none.
bool format_of_contents(const std::string& bytes, Format& format);

// One register of a record as the VGA shows it.
struct Swatch {
  int16_t reg = 0;
  RegisterHls value{};
  Rgb6 vga6;
  Rgb8 rgb8;
};
struct ExportRecord {
  size_t number = 0;       // from 1
  std::string descriptor;  // code page 437
  std::vector<Swatch> swatches;
};

// The text or bytes of one record in a format (not png).
std::string gpl_text(const ExportRecord& record);
std::string jasc_text(const ExportRecord& record);
std::string act_bytes(const ExportRecord& record);
std::string hex_text(const ExportRecord& record);
// One record as a JSON object, or several as an array of them.
std::string json_text(const ExportRecord& record);
std::string json_text(const std::vector<ExportRecord>& records);

// A colour read from a file: 6-bit when the file holds VGA values (JSON's
// vga6), else 8-bit; and the register it belongs in when the file says
// (JSON's "register").
struct FileColour {
  bool has_vga6 = false;
  Rgb6 vga6;
  Rgb8 rgb8;
  int16_t reg = -1;
};

// What a reader has to say about a file beyond its colours.
struct ReadNotes {
  // Sentences for the user about what was left out or changed (a PNG's
  // transparency, for one).
  std::vector<std::string> said;
  // An Adobe Color Table without a count of colours: all of its 256
  // entries, of which the colours read are those up to the last that is
  // not black, and how many black entries after them were left out.
  std::vector<FileColour> whole_table;
  size_t black_left_out = 0;
};

// The colours of a file's `bytes` in `format`, in order; a Refusal naming
// the line (or the place) that is wrong. `name` is the file's name for the
// messages; `notes`, when given, gets what the reading has to say.
std::vector<FileColour> read_colours(const std::string& bytes, Format format, const std::string& name,
                                     ReadNotes* notes = nullptr);

// The 6-bit colour a file colour stands for (8-bit values to the nearest).
Rgb6 vga6_of(const FileColour& colour);

}  // namespace tinta_palette
