// Writing and reading the palette formats of today's tools.
#include "apps/tinta_palette/palette_formats.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "apps/tinta_palette/cp437.h"
#include "apps/tinta_palette/json_reader.h"
#include "apps/tinta_palette/png_palette.h"
#include "apps/tinta_palette/refusal.h"

namespace tinta_palette {
namespace {

struct Named {
  const char* name;
  Format format;
};
// Read in both directions, by format_named and format_name. A new Format needs a row here, or it
// can not be chosen by name and shows as "?".
constexpr Named format_names[] = {{"gpl", Format::gpl}, {"jasc", Format::jasc}, {"act", Format::act},
                                  {"hex", Format::hex}, {"json", Format::json}, {"png", Format::png}};

// An Adobe Color Table: 256 colours of three bytes, then the number of
// colours in use and the index of the transparent one (none), both 16-bit
// big-endian.
constexpr size_t act_colours = 256;
// 256 * 3 = 768 bytes, the length of a table without the count; with the four bytes after it, 772.
// read_act and format_of_contents tell the two kinds apart by these lengths alone.
constexpr size_t act_table_bytes = act_colours * 3;
constexpr size_t act_bytes_with_count = act_table_bytes + 4;

// `format` must use up exactly three ints. The longest text asked for here is three numbers up to
// 255 with blanks between, 11 characters, well inside the buffer.
std::string printf_text(const char* format, int a, int b, int c) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

// The lines of a text file one at a time, without their line ends (LF or
// CR LF); a UTF-8 byte order mark before the first is dropped. Nothing is
// copied, so a file of many lines takes no memory for them.
class Lines {
 public:
  // Only a reference to `bytes` is kept, and the lines given out are views into it, so the string
  // must outlive both this object and the lines.
  explicit Lines(const std::string& bytes)
      : bytes_(bytes), at_(bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0) {}
  // The next line; false after the last.
  bool next(std::string_view& line) {
    // A line end closes a line and does not open another: "a\n" gives one line, "a\n\nb" gives
    // "a", an empty line and "b". A last line without a line end still counts.
    if (at_ >= bytes_.size()) return false;
    size_t end = bytes_.find('\n', at_);
    if (end == std::string::npos) end = bytes_.size();
    line = std::string_view(bytes_).substr(at_, end - at_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // After a last line without LF this is one past the size of the file, which is why the test at
    // the top is >= and not ==.
    at_ = end + 1;
    ++number_;
    return true;
  }
  // The number of the line last given, from 1.
  size_t number() const { return number_; }

 private:
  const std::string& bytes_;
  // Offset of the first byte of the line that next will give.
  size_t at_;
  size_t number_ = 0;
};

// True for an empty line as well, which lets callers use it both for lines to skip and for what is
// left after the last number.
bool blank(std::string_view line) {
  for (char c : line)
    if (c != ' ' && c != '\t') return false;
  return true;
}

// Reads a decimal integer of at most 3 digits at `at` after blanks.
bool read_small_number(std::string_view line, size_t& at, int& value) {
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  // Up to four digits are taken though three are allowed, so that 1000 is refused as a whole
  // instead of being read as 100 with a 0 left over. The range is left to the caller: 999 is
  // accepted here.
  size_t digits = 0;
  value = 0;
  while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at])) && digits < 4) {
    value = value * 10 + (line[at++] - '0');
    ++digits;
  }
  return digits >= 1 && digits <= 3;
}

// A component of a GIMP palette's colour line as GIMP reads it: the whole
// number at the start of the word (leading zeros and a fraction after a
// point allowed, as in 0255 and 255.0, the fraction dropped), and nothing
// else in the word.
bool read_gimp_number(std::string_view line, size_t& at, int& value) {
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  size_t digits = 0;
  value = 0;
  // The value is held at 1000, so a long run of digits can not overflow an int, and it stays above
  // 255 for read_rgb to refuse. 0255 goes 0, 2, 25, 255; 99999 goes 9, 99, 999, 1000, 1000.
  for (; at < line.size() && std::isdigit(static_cast<unsigned char>(line[at])); ++at, ++digits)
    value = std::min(value * 10 + (line[at] - '0'), 1000);
  if (digits == 0) return false;
  // The digits after the point may be absent, so "255." is read as 255, and 254.9 gives 254. ".5"
  // has already been refused for want of a whole number.
  if (at < line.size() && line[at] == '.') {
    ++at;
    while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]))) ++at;
  }
  return true;
}

// Three numbers 0 to 255 at the start of `line`, then only blanks, or
// with `name_may_follow` a blank and anything (a colour's name). `gimp`:
// the numbers as GIMP reads them (read_gimp_number).
bool read_rgb(std::string_view line, Rgb8& colour, bool name_may_follow, bool gimp = false) {
  // `at` runs on through the line, each number starting where the one before it stopped. `colour`
  // is written only when the whole line is good.
  size_t at = 0;
  int v[3];
  for (int& x : v) {
    if (!(gimp ? read_gimp_number(line, at, x) : read_small_number(line, at, x)) || x > 255) return false;
    // A number has to end at a blank or at the end of the line. This refuses "12,34,56" at its
    // first comma and "255x" at the x, for both ways of reading numbers.
    if (at < line.size() && line[at] != ' ' && line[at] != '\t') return false;
  }
  if (!name_may_follow && !blank(line.substr(at))) return false;
  colour = {static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]), static_cast<uint8_t>(v[2])};
  return true;
}

// Gives messages of the form name:line: what, with lines counted from 1 as Lines counts them.
[[noreturn]] void refuse_line(const std::string& name, size_t line, const std::string& what) {
  throw Refusal{name + ":" + std::to_string(line) + ": " + what};
}

// Sets the 8-bit colour alone and leaves the register and the 6-bit value at their defaults; only
// read_json fills those in.
FileColour eight_bit(Rgb8 c) {
  FileColour f;
  f.rgb8 = c;
  return f;
}

// The first line must match exactly, so even a blank after "GIMP Palette" is refused. A file with
// a header and no colour lines gives an empty list, not a refusal.
std::vector<FileColour> read_gpl(const std::string& bytes, const std::string& name) {
  Lines lines(bytes);
  std::string_view line;
  if (!lines.next(line) || line != "GIMP Palette")
    refuse_line(name, 1, "a GIMP palette begins with \"GIMP Palette\"");
  std::vector<FileColour> colours;
  while (lines.next(line)) {
    // The blank test comes first because line[0] may not be read from an empty line. Name, Columns
    // and comment lines are passed over wherever they stand, not just at the top.
    if (blank(line) || line[0] == '#' || line.substr(0, 5) == "Name:" || line.substr(0, 8) == "Columns:")
      continue;
    Rgb8 c;
    if (!read_rgb(line, c, true, true))
      refuse_line(name, lines.number(), "not a colour line (red, green and blue 0 to 255, then a name)");
    colours.push_back(eight_bit(c));
  }
  return colours;
}

// Three fixed lines come first, then exactly as many colour lines as the third one says. Blank
// lines are allowed only after the last colour; one among the colours is refused as a bad colour
// line.
std::vector<FileColour> read_jasc(const std::string& bytes, const std::string& name) {
  Lines lines(bytes);
  std::string_view line;
  if (!lines.next(line) || line != "JASC-PAL")
    refuse_line(name, 1, "a JASC palette begins with \"JASC-PAL\"");
  if (!lines.next(line) || line != "0100") refuse_line(name, 2, "the JASC palette version is not 0100");
  size_t at = 0;
  int count = 0;
  // The order of these tests matters: the number is read only once there is a line, and the rest
  // of the line is checked from where the number ended.
  if (!lines.next(line) || !read_small_number(line, at, count) || !blank(line.substr(at)) || count < 1 ||
      count > 256) {
    refuse_line(name, 3, "not a colour count of 1 to 256");
  }
  std::vector<FileColour> colours;
  for (int k = 0; k < count; ++k) {
    if (!lines.next(line))
      refuse_line(name, 4 + static_cast<size_t>(k),
                  "the file ends before its " + std::to_string(count) + " colours");
    Rgb8 c;
    if (!read_rgb(line, c, false))
      refuse_line(name, lines.number(), "not a colour line (red, green and blue 0 to 255)");
    colours.push_back(eight_bit(c));
  }
  while (lines.next(line))
    if (!blank(line)) refuse_line(name, lines.number(), "more lines than the count of colours");
  return colours;
}

// Gives -1 for anything but a hex digit, since 0 is a digit's value.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::vector<FileColour> read_hex(const std::string& bytes, const std::string& name) {
  Lines lines(bytes);
  std::string_view line;
  std::vector<FileColour> colours;
  while (lines.next(line)) {
    if (blank(line)) continue;
    // Both searches find something, because a blank line was skipped just above.
    const size_t a = line.find_first_not_of(" \t"), b = line.find_last_not_of(" \t");
    line = line.substr(a, b - a + 1);
    if (!line.empty() && line[0] == '#') line.remove_prefix(1);
    bool ok = line.size() == 6;
    int v[6] = {};
    // `ok` is tested before each digit, so a line of the wrong length is not indexed at all and
    // the loop stops at the first character that is no hex digit.
    for (size_t k = 0; ok && k < 6; ++k) ok = (v[k] = hex_value(line[k])) >= 0;
    if (!ok) refuse_line(name, lines.number(), "not a hex colour (six hex digits, as in 7d3d51 or #7D3D51)");
    // Each pair of digits makes one byte: 7d3d51 gives 7 * 16 + 13 = 125, then 61 and 81.
    colours.push_back(
        eight_bit({static_cast<uint8_t>(v[0] * 16 + v[1]), static_cast<uint8_t>(v[2] * 16 + v[3]),
                   static_cast<uint8_t>(v[4] * 16 + v[5])}));
  }
  return colours;
}

std::vector<FileColour> read_act(const std::string& bytes, const std::string& name, ReadNotes* notes) {
  size_t count = 0;
  bool counted = true;
  if (bytes.size() == act_bytes_with_count) {
    // The casts keep a byte of 0x80 or more from turning negative before the two are joined. High
    // byte first: 00 10 is 16 and 01 00 is 256. The two bytes after the count are not looked at.
    count = static_cast<unsigned char>(bytes[act_table_bytes]) << 8 |
            static_cast<unsigned char>(bytes[act_table_bytes + 1]);
    // The upper bound also keeps the loop below inside the table.
    if (count < 1 || count > act_colours) {
      throw Refusal{name + ": the colour table says it holds " + std::to_string(count) +
                    " colours (1 to 256)"};
    }
  } else if (bytes.size() == act_table_bytes) {
    // No count: every colour up to the last one that is not black.
    counted = false;
    // Starts at 1 so that a wholly black table still gives one colour. Black entries before the
    // last colour are kept: if entry 15 is the last that is not black, the count is 16.
    count = 1;
    for (size_t i = 0; i < act_colours; ++i)
      if (bytes[3 * i] || bytes[3 * i + 1] || bytes[3 * i + 2]) count = i + 1;
  } else {
    throw Refusal{name + ": an Adobe Color Table is 768 or 772 bytes long, this is " +
                  std::to_string(bytes.size())};
  }
  std::vector<FileColour> colours;
  // Without a count all 256 entries are read, though fewer may be returned, so that the notes can
  // hold the whole table.
  for (size_t i = 0; i < (counted ? count : act_colours); ++i) {
    colours.push_back(eight_bit({static_cast<uint8_t>(bytes[3 * i]), static_cast<uint8_t>(bytes[3 * i + 1]),
                                 static_cast<uint8_t>(bytes[3 * i + 2])}));
  }
  if (!counted) {
    // `notes` may be null. The copy has to come before the resize below, which cuts the list; with
    // a count of 16, black_left_out is 240.
    if (notes) {
      notes->whole_table = colours;
      notes->black_left_out = act_colours - count;
    }
    colours.resize(count);
  }
  return colours;
}

// Three whole numbers from 0 to `top` in a JSON array.
bool json_triple(const JsonValue* v, int top, uint8_t out[3]) {
  // A null `v`, from a member the object does not have, is simply no triple. On failure `out` may
  // be partly filled, so callers use it only after true.
  if (!v || v->type != JsonValue::Type::array || v->items.size() != 3) return false;
  for (int i = 0; i < 3; ++i) {
    const JsonValue& x = v->items[i];
    // The range is tested before the cast, so the number is known to fit an int. The last test
    // refuses fractions such as 12.5.
    if (x.type != JsonValue::Type::number || x.number < 0 || x.number > top ||
        x.number != static_cast<int>(x.number))
      return false;
    out[i] = static_cast<uint8_t>(x.number);
  }
  return true;
}

// The JSON values a file is allowed in memory: their share of four times
// the file's size (the file itself and the growth of arrays take the rest),
// and at least what any palette file of ours holds.
size_t json_values_allowed(size_t file_bytes) {
  // This comes to 1 MiB divided by the size of a value, so the file's own size begins to count
  // once it is above 1 MiB.
  constexpr size_t least = (size_t{2} << 20) / (2 * sizeof(JsonValue));
  return std::max(least, file_bytes / sizeof(JsonValue));
}

std::vector<FileColour> read_json(const std::string& bytes, const std::string& name) {
  JsonValue document;
  int line = 0;
  std::string error;
  if (!parse_json(bytes, document, line, error, json_values_allowed(bytes.size())))
    refuse_line(name, static_cast<size_t>(line), "JSON: " + error);
  // Points into `document` without copying, so `document` has to stay alive and unchanged until
  // the colours are read. A bare object and an array of one are both accepted, the two shapes that
  // json_text writes.
  const JsonValue* record = &document;
  if (document.type == JsonValue::Type::array) {
    if (document.items.size() != 1) {
      throw Refusal{name + ": holds " + std::to_string(document.items.size()) +
                    " records; a record is imported from a file of one (export it with --record)"};
    }
    record = &document.items[0];
  }
  const JsonValue* registers =
      record->type == JsonValue::Type::object ? record->member("registers") : nullptr;
  if (!registers || registers->type != JsonValue::Type::array) {
    throw Refusal{name + ": not a palette record in JSON (an object with a \"registers\" array)"};
  }
  std::vector<FileColour> colours;
  for (size_t i = 0; i < registers->items.size(); ++i) {
    const JsonValue& entry = registers->items[i];
    FileColour c;
    uint8_t v[3];
    // vga6 is tried first, so a record exported with both triples comes back with its exact 6-bit
    // values and no rounding from 8 bits. A vga6 that is not a good triple falls through to rgb8.
    if (entry.type == JsonValue::Type::object && json_triple(entry.member("vga6"), 63, v)) {
      c.has_vga6 = true;
      c.vga6 = {v[0], v[1], v[2]};
    } else if (entry.type == JsonValue::Type::object && json_triple(entry.member("rgb8"), 255, v)) {
      c.rgb8 = {v[0], v[1], v[2]};
    } else {
      throw Refusal{name + ": register entry " + std::to_string(i + 1) +
                    " has neither \"vga6\" (three numbers 0 to 63) nor \"rgb8\" (three numbers 0 to 255)"};
    }
    // `entry` is sure to be an object here, as anything else was refused above. The register is
    // optional; without it c.reg keeps its default.
    if (const JsonValue* reg = entry.member("register")) {
      if (reg->type != JsonValue::Type::number || reg->number < 0 || reg->number > 15 ||
          reg->number != static_cast<int>(reg->number)) {
        throw Refusal{name + ": register entry " + std::to_string(i + 1) +
                      " has a \"register\" that is not a register number from 0 to 15"};
      }
      c.reg = static_cast<int16_t>(reg->number);
    }
    colours.push_back(c);
  }
  return colours;
}

std::string json_string(const std::string& cp437_text) {
  std::string out = "\"";
  // The text is turned into UTF-8 before escaping. The bytes of a multi-byte character are all
  // 0x80 or above, so none can be mistaken for a quote or a backslash.
  for (char c : utf8_of_cp437(cp437_text)) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// `indent` goes before every line, so one function serves both a single record and the records of
// an array. No line end follows the closing brace, because the caller may have to put a comma
// there.
std::string json_record(const ExportRecord& record, const char* indent) {
  const std::string in = indent;
  std::string text = in + "{\n" + in + "  \"record\": " + std::to_string(record.number) + ",\n" + in +
                     "  \"descriptor\": " + json_string(record.descriptor) + ",\n" + in +
                     "  \"registers\": [";
  // The comma and line end go before each entry but the first, which leaves no comma after the
  // last. A record with no swatches closes its array on the same line, as [].
  for (size_t i = 0; i < record.swatches.size(); ++i) {
    const Swatch& s = record.swatches[i];
    char line[256];
    std::snprintf(
        line, sizeof line,
        "%s\n%s    {\"register\": %d, \"hls\": {\"hue\": %.5f, \"lightness\": %.5f, \"saturation\": %.5f}, "
        "\"vga6\": [%d, %d, %d], \"rgb8\": [%d, %d, %d]}",
        i ? "," : "", indent, s.reg, static_cast<double>(s.value.hue), static_cast<double>(s.value.lightness),
        static_cast<double>(s.value.saturation), s.vga6.r, s.vga6.g, s.vga6.b, s.rgb8.r, s.rgb8.g, s.rgb8.b);
    text += line;
  }
  text += record.swatches.empty() ? "]\n" : "\n" + in + "  ]\n";
  return text + in + "}";
}

}  // namespace

// Matches lower-case names only, and leaves `format` untouched when it returns false.
bool format_named(const std::string& name, Format& format) {
  for (const Named& n : format_names) {
    if (name == n.name) {
      format = n.format;
      return true;
    }
  }
  return false;
}

const char* format_name(Format format) {
  for (const Named& n : format_names)
    if (n.format == format) return n.name;
  return "?";
}

bool format_of_extension(const std::string& path, Format& format) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  // A dot before the last slash belongs to a directory: "lib.d/colours" has no ending, while
  // "lib.d/colours.gpl" is gpl.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Two endings that are not format names are mapped to one before the lookup. This comes after
  // the lower-casing, so .PAL works too.
  if (ext == "pal") ext = "jasc";
  if (ext == "txt") ext = "hex";
  return format_named(ext, format);
}

// The length test for act comes last because that format has no signature: a GIMP palette that
// happens to be 768 bytes long is still gpl. Hex has no test here, so a hex file without a telling
// ending gives false.
bool format_of_contents(const std::string& bytes, Format& format) {
  const size_t skip = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  const std::string head = bytes.substr(skip, 16);
  if (head.compare(0, 12, "GIMP Palette") == 0)
    format = Format::gpl;
  else if (head.compare(0, 8, "JASC-PAL") == 0)
    format = Format::jasc;
  else if (head.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0)
    format = Format::png;
  else if (!head.empty() && (head[0] == '{' || head[0] == '['))
    format = Format::json;
  else if (bytes.size() == act_table_bytes || bytes.size() == act_bytes_with_count)
    format = Format::act;
  else
    return false;
  return true;
}

// The register number is written where a colour's name goes, so read_gpl passes over it: the
// registers do not come back from this format.
std::string gpl_text(const ExportRecord& record) {
  std::string text = "GIMP Palette\nName: " + utf8_of_cp437(record.descriptor) + "\n#\n";
  for (const Swatch& s : record.swatches)
    text += printf_text("%3d %3d %3d", s.rgb8.r, s.rgb8.g, s.rgb8.b) + "\t" + std::to_string(s.reg) + "\n";
  return text;
}

// The count line is the number of swatches, which is what read_jasc holds the file to. Lines end
// in CR LF, and Lines drops the CR again on reading.
std::string jasc_text(const ExportRecord& record) {
  std::string text = "JASC-PAL\r\n0100\r\n" + std::to_string(record.swatches.size()) + "\r\n";
  for (const Swatch& s : record.swatches)
    text += printf_text("%d %d %d", s.rgb8.r, s.rgb8.g, s.rgb8.b) + "\r\n";
  return text;
}

std::string act_bytes(const ExportRecord& record) {
  std::string bytes(act_bytes_with_count, '\0');
  // Entries are filled in swatch order, not by register: a record naming registers 1 and 2 fills
  // entries 0 and 1. The rest stay zero, and the count tells a reader where to stop.
  for (size_t i = 0; i < record.swatches.size() && i < act_colours; ++i) {
    bytes[3 * i] = static_cast<char>(record.swatches[i].rgb8.r);
    bytes[3 * i + 1] = static_cast<char>(record.swatches[i].rgb8.g);
    bytes[3 * i + 2] = static_cast<char>(record.swatches[i].rgb8.b);
  }
  const size_t count = record.swatches.size();
  // High byte first, as read_act takes it: 14 swatches give 00 0E.
  bytes[act_table_bytes] = static_cast<char>(count >> 8);
  bytes[act_table_bytes + 1] = static_cast<char>(count & 0xFF);
  bytes[act_table_bytes + 2] = '\xFF';  // no transparent colour
  bytes[act_table_bytes + 3] = '\xFF';
  return bytes;
}

// Two digits for each component, with a leading zero where needed, keep every line at the six
// digits read_hex asks for: 125, 61, 81 gives 7d3d51.
std::string hex_text(const ExportRecord& record) {
  std::string text;
  for (const Swatch& s : record.swatches)
    text += printf_text("%02x%02x%02x", s.rgb8.r, s.rgb8.g, s.rgb8.b) + "\n";
  return text;
}

std::string json_text(const ExportRecord& record) { return json_record(record, "") + "\n"; }

// An array even for one record, which read_json accepts; an empty list gives [] and a line end.
std::string json_text(const std::vector<ExportRecord>& records) {
  std::string text = "[";
  for (size_t i = 0; i < records.size(); ++i) text += (i ? ",\n" : "\n") + json_record(records[i], "  ");
  return text + (records.empty() ? "]\n" : "\n]\n");
}

// `name` is passed on for messages. Only act and png can leave notes, and png is handed just the
// `said` part; `notes` may be null for either.
std::vector<FileColour> read_colours(const std::string& bytes, Format format, const std::string& name,
                                     ReadNotes* notes) {
  switch (format) {
    case Format::gpl:
      return read_gpl(bytes, name);
    case Format::jasc:
      return read_jasc(bytes, name);
    case Format::act:
      return read_act(bytes, name, notes);
    case Format::hex:
      return read_hex(bytes, name);
    case Format::json:
      return read_json(bytes, name);
    case Format::png:
      return png_colours(bytes, name, notes ? &notes->said : nullptr);
  }
  return {};
}

// A 6-bit value from the file is used as it stands, because going through 8 bits could change it.
Rgb6 vga6_of(const FileColour& colour) { return colour.has_vga6 ? colour.vga6 : to_rgb6(colour.rgb8); }

}  // namespace tinta_palette
