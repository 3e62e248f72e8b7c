// The palette formats of today's tools: what the tool writes, read back by
// readers of this test's own (libpng for PNG), and what its readers take
// from files as other programs write them, or refuse with the place.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "apps/tinta_palette/palette_formats.h"
#include "apps/tinta_palette/png_palette.h"
#include "apps/tinta_palette/refusal.h"

using namespace tinta_palette;

namespace {

// A record naming registers 0, 1, 7 and 15, with a descriptor in code page
// 437 (0x81 is u with diaeresis) holding a quote.
ExportRecord sample_record() {
  // The register numbers leave gaps on purpose of the checks: the third swatch stands at position
  // 2 but is register 7, so a writer that numbered colours by position would give 2 and 3 where
  // the tests below expect 7 and 15.
  ExportRecord r;
  r.number = 3;
  r.descriptor = "GR\x81N \"MIX\"";
  const struct {
    int16_t reg;
    Rgb6 c;
  } regs[] = {{0, {0, 0, 0}}, {1, {63, 31, 0}}, {7, {1, 2, 62}}, {15, {63, 63, 63}}};
  for (const auto& x : regs) {
    Swatch s;
    s.reg = x.reg;
    // All four swatches share this value, which is not derived from their colours. The three
    // numbers are exact binary fractions, so the JSON test can expect the digits 0.25000, 0.50000
    // and 0.75000 without any rounding doubt.
    s.value = {0.25f, 0.5f, 0.75f};
    s.vga6 = x.c;
    // The 8-bit colour is computed from the 6-bit one, so the two agree in the record. For
    // register 1, {63, 31, 0} becomes {255, 125, 0}, which is the ff7d00 of the hex test.
    s.rgb8 = to_rgb8(x.c);
    r.swatches.push_back(s);
  }
  return r;
}

// Cuts the text at each line end and drops the end itself. A last line without its end is not
// returned: "a\nb" gives just "a" and a test failure, as start stops at 2 while the size is 3.
// When split at CR LF, a lone LF stays inside its line and shows up in the comparisons.
std::vector<std::string> split_lines(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = text.find(end, start)) != std::string::npos; start = at + end.size())
    lines.push_back(text.substr(start, at - start));
  EXPECT_EQ(start, text.size()) << "the text does not end with a line end";
  return lines;
}

// Flattens the swatches to three ints a colour, in record order. The tests compare these lists
// whole, so a missing, extra or misplaced colour fails as well as a wrong value.
std::vector<int> rgb8_values(const ExportRecord& r) {
  std::vector<int> v;
  for (const Swatch& s : r.swatches) v.insert(v.end(), {s.rgb8.r, s.rgb8.g, s.rgb8.b});
  return v;
}

TEST(DacConversion, SixToEightAndBackIsTheIdentity) {
  for (int v6 = 0; v6 < 64; ++v6) {
    const Rgb8 e = to_rgb8({static_cast<uint8_t>(v6), 0, 0});
    // Adding 31, half of 63 rounded down, makes the integer division round to the nearest value.
    // For v6 = 31 that is (7905 + 31) / 63 = 125, and 125 must come back as 31 in the next check.
    EXPECT_EQ(e.r, (v6 * 255 + 31) / 63) << v6;
    EXPECT_EQ(to_6bit(e.r), v6) << v6;
  }
  // Every 8-bit value goes to the nearest 6-bit one.
  for (int v8 = 0; v8 < 256; ++v8) {
    const int v6 = to_6bit(static_cast<uint8_t>(v8));
    // Both distances are multiplied by 63 * 255 so that the comparison stays in whole numbers. For
    // v8 = 125, v6 = 31 is off by |7905 - 7875| = 30 and v6 = 30 by 225, so 31 must be chosen.
    for (int other = 0; other < 64; ++other)
      EXPECT_LE(std::abs(v6 * 255 - v8 * 63), std::abs(other * 255 - v8 * 63)) << v8;
  }
}

TEST(ExportFormats, GimpPaletteNamesEachColourByItsRegister) {
  const ExportRecord r = sample_record();
  const std::vector<std::string> lines = split_lines(gpl_text(r), "\n");
  // The lines are indexed directly below, so a shorter text has to end the test here.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "GIMP Palette");
  EXPECT_EQ(lines[1], "Name: GR\xC3\xBCN \"MIX\"");  // UTF-8
  std::vector<int> values, regs;
  for (size_t i = 2; i < lines.size(); ++i) {
    // Blank lines and # comments may stand anywhere after the two header lines; any other line, a
    // further header included, has to scan as a colour.
    if (lines[i].empty() || lines[i][0] == '#') continue;
    int red, green, blue;
    char name[32];
    // The width 31 leaves room for the terminating NUL in name[32]. A result of 4 means that three
    // numbers and a name were found; the name must begin with the register number, since atoi
    // below takes its leading digits.
    ASSERT_EQ(std::sscanf(lines[i].c_str(), "%d %d %d\t%31s", &red, &green, &blue, name), 4) << lines[i];
    values.insert(values.end(), {red, green, blue});
    regs.push_back(std::atoi(name));
  }
  EXPECT_EQ(values, rgb8_values(r));
  EXPECT_EQ(regs, (std::vector<int>{0, 1, 7, 15}));
}

TEST(ExportFormats, JascPaletteWithItsCountInCrLfLines) {
  const ExportRecord r = sample_record();
  const std::vector<std::string> lines = split_lines(jasc_text(r), "\r\n");
  // Three header lines and one line a colour: 7 for the sample. The exact count also rules out a
  // blank line at the end.
  ASSERT_EQ(lines.size(), 3 + r.swatches.size());
  EXPECT_EQ(lines[0], "JASC-PAL");
  EXPECT_EQ(lines[1], "0100");
  EXPECT_EQ(lines[2], "4");
  std::vector<int> values;
  for (size_t i = 3; i < lines.size(); ++i) {
    int red, green, blue;
    char rest;
    // The %c after the third number catches anything left on the line, even a blank or a second
    // CR. A clean line therefore converts 3 items, and a 4 is a failure.
    ASSERT_EQ(std::sscanf(lines[i].c_str(), "%d %d %d%c", &red, &green, &blue, &rest), 3) << lines[i];
    values.insert(values.end(), {red, green, blue});
  }
  EXPECT_EQ(values, rgb8_values(r));
}

TEST(ExportFormats, AdobeColorTableOf256ColoursWithTheCount) {
  const ExportRecord r = sample_record();
  const std::string bytes = act_bytes(r);
  // 256 colours of three bytes make 768, followed by two bytes of count and two for the
  // transparent index.
  ASSERT_EQ(bytes.size(), 772u);
  std::vector<int> values;
  // char may be signed, and 255 would then come out as -1; the cast to unsigned char keeps the
  // values in 0 to 255.
  for (size_t i = 0; i < r.swatches.size() * 3; ++i) values.push_back(static_cast<unsigned char>(bytes[i]));
  EXPECT_EQ(values, rgb8_values(r));
  for (size_t i = r.swatches.size() * 3; i < 768; ++i) EXPECT_EQ(bytes[i], 0) << i;
  // The count is stored high byte first: 0 * 256 + 4 for the four swatches. It is needed because
  // the zero filling after them looks just like black colours.
  EXPECT_EQ(static_cast<unsigned char>(bytes[768]) * 256 + static_cast<unsigned char>(bytes[769]), 4);
  EXPECT_EQ(bytes.substr(770), "\xFF\xFF");  // no transparent colour
}

TEST(ExportFormats, HexOneLowerCaseColourALine) {
  const ExportRecord r = sample_record();
  // The second colour is 63, 31, 0 in six bits and 255, 125, 0 in eight; the third is 1, 2, 62 and
  // then 4, 8, 251. The leading zeros of 04 and 08 must be written.
  EXPECT_EQ(split_lines(hex_text(r), "\n"),
            (std::vector<std::string>{"000000", "ff7d00", "0408fb", "ffffff"}));
}

TEST(ExportFormats, JsonHoldsRegisterHlsVga6AndRgb8) {
  const ExportRecord r = sample_record();
  const std::string text = json_text(r);
  // The descriptor arrives as UTF-8, with its quotes escaped by backslashes so that they do not
  // end the JSON string.
  EXPECT_NE(text.find("\"descriptor\": \"GR\xC3\xBCN \\\"MIX\\\"\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"record\": 3"), std::string::npos);
  // The hue, lightness and saturation are fixed text in the pattern, while the register and the
  // six colour values are captured: group 1 is the register, 2 to 4 the 6-bit colour, 5 to 7 the
  // 8-bit one.
  const std::regex entry(
      "\\{\"register\": (\\d+), \"hls\": \\{\"hue\": 0\\.25000, \"lightness\": 0\\.50000, \"saturation\": "
      "0\\.75000\\}, "
      "\"vga6\": \\[(\\d+), (\\d+), (\\d+)\\], \"rgb8\": \\[(\\d+), (\\d+), (\\d+)\\]\\}");
  size_t i = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), entry); it != std::sregex_iterator();
       ++it, ++i) {
    // Stops before an entry beyond the record's swatches is used as an index.
    ASSERT_LT(i, r.swatches.size());
    const Swatch& s = r.swatches[i];
    const std::smatch& m = *it;
    EXPECT_EQ(std::stoi(m[1]), s.reg);
    EXPECT_EQ(std::vector<int>({std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])}),
              std::vector<int>({s.vga6.r, s.vga6.g, s.vga6.b}));
    EXPECT_EQ(std::vector<int>({std::stoi(m[5]), std::stoi(m[6]), std::stoi(m[7])}),
              std::vector<int>({s.rgb8.r, s.rgb8.g, s.rgb8.b}));
  }
  // The iterator passes over text that does not match, so an entry in another layout would go
  // unnoticed in the loop; this count brings it to light.
  EXPECT_EQ(i, r.swatches.size());
  // Several records: an array of the same objects.
  const std::string all = json_text(std::vector<ExportRecord>{r, r});
  EXPECT_EQ(all.front(), '[');
  // A record opens one brace for itself and two for each register, the entry and its "hls" object:
  // 1 + 2 * 4 = 9, and 18 for the two records.
  EXPECT_EQ(std::count(all.begin(), all.end(), '{'), 2 * (1 + 2 * 4));
}

// Reads a PNG from memory with libpng: its palette and every pixel's index.
struct ReadPng {
  // The colour type starts at -1, which is no PNG colour type, so the empty result of a failed
  // read cannot pass for an indexed image.
  int width = 0, height = 0, colour_type = -1;
  std::vector<png_color> palette;
  std::vector<int> pixels;
};
// The read position in a string that this struct does not own; the string must outlive the
// reading.
struct PngSource {
  const std::string* bytes;
  size_t at;
};
// libpng's read callback has to fill all n bytes or not return. When too few are left, png_error
// jumps to the setjmp point in read_png_bytes and the copy below is not reached.
void read_from(png_structp png, png_bytep out, png_size_t n) {
  auto* s = static_cast<PngSource*>(png_get_io_ptr(png));
  if (s->at + n > s->bytes->size()) png_error(png, "short");
  std::memcpy(out, s->bytes->data() + s->at, n);
  s->at += n;
}
ReadPng read_png_bytes(const std::string& bytes) {
  ReadPng r;
  PngSource source{&bytes, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports a fatal error by jumping back to this point, not by a return value, so it has
  // to be set before the calls that read the bytes. The failure is recorded and the caller goes on
  // with an empty ReadPng.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    ADD_FAILURE() << "libpng refused the file";
    return {};
  }
  png_set_read_fn(png, &source, read_from);
  png_read_info(png, info);
  r.width = static_cast<int>(png_get_image_width(png, info));
  r.height = static_cast<int>(png_get_image_height(png, info));
  r.colour_type = png_get_color_type(png, info);
  png_colorp palette;
  int entries = 0;
  // The palette pointer refers to memory that libpng holds and frees with the read structure, so
  // the entries are copied out here. An image without a palette leaves r.palette empty.
  if (png_get_PLTE(png, info, &palette, &entries)) r.palette.assign(palette, palette + entries);
  // Indices may be stored with 1, 2 or 4 bits; four colours fit in 2. Packing spreads them to one
  // byte a pixel, which row[x] below relies on.
  png_set_packing(png);
  // Has to follow the packing request: png_get_rowbytes then gives the size of the expanded row,
  // and the buffer is large enough for what png_read_row delivers.
  png_read_update_info(png, info);
  std::vector<png_byte> row(png_get_rowbytes(png, info));
  for (int y = 0; y < r.height; ++y) {
    png_read_row(png, row.data(), nullptr);
    for (int x = 0; x < r.width; ++x) r.pixels.push_back(row[x]);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return r;
}

TEST(ExportFormats, PngSwatchIsOneSquarePerRegisterOfAnIndexedImage) {
  const ExportRecord r = sample_record();
  const ReadPng png = read_png_bytes(swatch_png(r.swatches));
  EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_PALETTE);
  ASSERT_EQ(png.palette.size(), r.swatches.size());
  for (size_t i = 0; i < r.swatches.size(); ++i) {
    EXPECT_EQ(png.palette[i].red, r.swatches[i].rgb8.r);
    EXPECT_EQ(png.palette[i].green, r.swatches[i].rgb8.g);
    EXPECT_EQ(png.palette[i].blue, r.swatches[i].rgb8.b);
  }
  // The size of a square is not fixed by the test but taken from the height. With a side of 8,
  // four registers make a width of 32, and the pixel at x = 17 must have index 17 / 8 = 2.
  const int side = png.height;
  EXPECT_GE(side, 8);
  EXPECT_EQ(png.width, side * static_cast<int>(r.swatches.size()));
  for (int y = 0; y < png.height; ++y)
    for (int x = 0; x < png.width; ++x) ASSERT_EQ(png.pixels[y * png.width + x], x / side) << x << "," << y;
}

// What the tool's readers make of files as other programs write them.
struct ReadCase {
  const char* label;
  Format format;
  std::string bytes;
  std::vector<int> rgb8;  // expected values, three a colour
  std::string refusal;    // or the start of the expected refusal, "" for none
};

// Builds a table of 768 bytes from at most 768 values, the rest zero. A count of 0 or more appends
// the four closing bytes, giving 772; a negative count leaves them off. The count goes high byte
// first: 257 becomes the bytes 1 and 1.
std::string act_table(const std::vector<int>& values, int count) {
  std::string b(768, '\0');
  for (size_t i = 0; i < values.size(); ++i) b[i] = static_cast<char>(values[i]);
  if (count >= 0)
    b += std::string{static_cast<char>(count >> 8), static_cast<char>(count & 255), '\xff', '\xff'};
  return b;
}

// A JSON array of `count` zeros.
std::string json_zeros(size_t count) {
  // The first zero is written ahead of the loop so that commas stand just between values; a count
  // of 3 gives [0,0,0].
  std::string text = "[0";
  for (size_t i = 1; i < count; ++i) text += ",0";
  return text + "]";
}

const ReadCase read_cases[] = {
    {"gpl as GIMP writes it",
     Format::gpl,
     "GIMP Palette\nName: Sunset\nColumns: 4\n#\n255   0  17\tRed one\n  0 128 255\tUntitled\n",
     {255, 0, 17, 0, 128, 255},
     ""},
    {"gpl with CR LF and no names",
     Format::gpl,
     "\xEF\xBB\xBFGIMP Palette\r\n1 2 3\r\n\r\n4 5 6\r\n",
     {1, 2, 3, 4, 5, 6},
     ""},
    {"gpl numbers as GIMP reads them: leading zeros, a fraction dropped",
     Format::gpl,
     "GIMP Palette\n255.0 0255 12.75 Gold\n000 7. 0.5\n",
     {255, 255, 12, 0, 7, 0},
     ""},
    {"gpl number with letters after it", Format::gpl, "GIMP Palette\n25a 1 2\n", {}, "FILE:2:"},
    {"gpl number with an exponent", Format::gpl, "GIMP Palette\n1e2 1 2\n", {}, "FILE:2:"},
    {"gpl negative number", Format::gpl, "GIMP Palette\n-5 1 2\n", {}, "FILE:2:"},
    {"gpl fraction only", Format::gpl, "GIMP Palette\n.5 1 2\n", {}, "FILE:2:"},
    {"gpl 256.0 is above 255", Format::gpl, "GIMP Palette\n256.0 1 2\n", {}, "FILE:2:"},
    {"gpl without its first line", Format::gpl, "Name: x\n1 2 3\n", {}, "FILE:1:"},
    {"gpl value above 255", Format::gpl, "GIMP Palette\n1 2 3\n1 256 3\n", {}, "FILE:3:"},
    {"gpl two values", Format::gpl, "GIMP Palette\n1 2\n", {}, "FILE:2:"},
    {"gpl NUL and high bytes", Format::gpl, std::string("GIMP Palette\n1 2\0 3\n", 20), {}, "FILE:2:"},
    {"jasc", Format::jasc, "JASC-PAL\r\n0100\r\n2\r\n10 20 30\r\n40 50 60\r\n", {10, 20, 30, 40, 50, 60}, ""},
    {"jasc with LF and a blank line at the end", Format::jasc, "JASC-PAL\n0100\n1\n1 2 3\n\n", {1, 2, 3}, ""},
    {"jasc count larger than its lines",
     Format::jasc,
     "JASC-PAL\r\n0100\r\n3\r\n1 2 3\r\n4 5 6\r\n",
     {},
     "FILE:6:"},
    {"jasc more lines than its count",
     Format::jasc,
     "JASC-PAL\r\n0100\r\n1\r\n1 2 3\r\n4 5 6\r\n",
     {},
     "FILE:5:"},
    {"jasc wrong version", Format::jasc, "JASC-PAL\r\n0200\r\n1\r\n1 2 3\r\n", {}, "FILE:2:"},
    {"jasc colour with a fourth value", Format::jasc, "JASC-PAL\r\n0100\r\n1\r\n1 2 3 4\r\n", {}, "FILE:4:"},
    {"hex as palette sites give it", Format::hex, "ff0011\n0080FF\n", {255, 0, 17, 0, 128, 255}, ""},
    {"hex with # and blanks and CR LF",
     Format::hex,
     " #FF0011 \r\n\r\n#0080ff\r\n",
     {255, 0, 17, 0, 128, 255},
     ""},
    {"hex too short", Format::hex, "ff0011\nff001\n", {}, "FILE:2:"},
    {"hex not hex", Format::hex, "ff0011\nzz0011\n", {}, "FILE:2:"},
    {"hex byte 0xFF", Format::hex, "ff0011\n\xff\xff\xff\n", {}, "FILE:2:"},
    {"act with count", Format::act, act_table({1, 2, 3, 4, 5, 6, 7, 8, 9}, 2), {1, 2, 3, 4, 5, 6}, ""},
    {"act without count ends at the last colour",
     Format::act,
     act_table({0, 0, 0, 4, 5, 6}, -1),
     {0, 0, 0, 4, 5, 6},
     ""},
    {"act of the wrong size",
     Format::act,
     std::string(700, '\0'),
     {},
     "FILE: an Adobe Color Table is 768 or 772"},
    {"act count 0", Format::act, act_table({1, 2, 3}, 0), {}, "FILE: the colour table says it holds 0"},
    {"act count 257", Format::act, act_table({1, 2, 3}, 257), {}, "FILE: the colour table says it holds 257"},
    {"json record with rgb8",
     Format::json,
     "{\"registers\": [{\"rgb8\": [1, 2, 3]}, {\"rgb8\": [4, 5, 6]}]}",
     {1, 2, 3, 4, 5, 6},
     ""},
    {"json array of one record",
     Format::json,
     "[{\"descriptor\": \"A\", \"registers\": [{\"rgb8\": [9, 8, 7]}]}]",
     {9, 8, 7},
     ""},
    {"json two records",
     Format::json,
     "[{\"registers\": []}, {\"registers\": []}]",
     {},
     "FILE: holds 2 records"},
    {"json not closed", Format::json, "{\"registers\": [\n{\"rgb8\": [1, 2, 3]}\n", {}, "FILE:3: JSON"},
    {"json rgb8 above 255",
     Format::json,
     "{\"registers\": [{\"rgb8\": [1, 2, 300]}]}",
     {},
     "FILE: register entry 1"},
    {"json no registers", Format::json, "{\"colours\": []}", {}, "FILE: not a palette record"},
    {"json items without a comma",
     Format::json,
     "{\"registers\": [\n{\"rgb8\": [1, 2, 3]}\n{\"rgb8\": [4, 5, 6]}]}",
     {},
     "FILE:3: JSON: a comma or ] was expected"},
    {"json members without a comma",
     Format::json,
     "{\"descriptor\": \"A\" \"registers\": []}",
     {},
     "FILE:1: JSON: a comma or } was expected"},
    {"json nested too deeply",
     Format::json,
     std::string(100, '[') + std::string(100, ']'),
     {},
     "FILE:1: JSON"},
    // A file of more values than any palette file holds is refused once
    // they take more memory than the file's size allows.
    {"json of too many values",
     Format::json,
     json_zeros(100000),
     {},
     "FILE:1: JSON: more values than a palette file holds"},
    {"png that is not one", Format::png, "\x89PNG\r\n\x1a\n and then nothing", {}, "FILE:"},
};

class ReadColours : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadColours, GivesTheColoursOrRefusesWithThePlace) {
  const ReadCase& c = GetParam();
  try {
    const std::vector<FileColour> colours = read_colours(c.bytes, c.format, "FILE");
    // Reaching this line means that the bytes were accepted, so a case that names a refusal fails
    // here.
    EXPECT_EQ(c.refusal, "") << "read when it should be refused";
    std::vector<int> values;
    for (const FileColour& f : colours) values.insert(values.end(), {f.rgb8.r, f.rgb8.g, f.rgb8.b});
    EXPECT_EQ(values, c.rgb8);
  } catch (const Refusal& r) {
    // An empty expected text would match the start of any message, so an unexpected refusal has to
    // be caught before the comparison below.
    ASSERT_NE(c.refusal, "") << r.message;
    // Compares the start of the message alone: "FILE:2:" fixes the file and the line and leaves
    // the wording after it free.
    EXPECT_EQ(r.message.compare(0, c.refusal.size(), c.refusal), 0) << r.message;
  }
}

// Test names may hold letters, digits and underscores, so other characters become underscores:
// "act count 0" turns into act_count_0. Labels must still differ after this, since the names in a
// suite have to be unique.
std::string case_name(const ::testing::TestParamInfo<ReadCase>& info) {
  std::string name;
  for (const char* p = info.param.label; *p; ++p)
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Files, ReadColours, ::testing::ValuesIn(read_cases), case_name);

TEST(ReadColours, JsonVga6IsTakenAsItStands) {
  const std::vector<FileColour> c =
      read_colours("{\"registers\": [{\"vga6\": [63, 0, 62], \"rgb8\": [0, 0, 0]}]}", Format::json, "F");
  ASSERT_EQ(c.size(), 1u);
  // The entry's two colours contradict each other on purpose. Converted from rgb8 it would be
  // black, so 63, 0, 62 can come from vga6 alone.
  EXPECT_TRUE(c[0].has_vga6);
  EXPECT_TRUE(same_colour(vga6_of(c[0]), Rgb6{63, 0, 62}));
}

TEST(ReadColours, EveryFormatReadsBackWhatTheToolWrites) {
  const ExportRecord r = sample_record();
  const std::vector<int> expected = rgb8_values(r);
  const struct {
    Format format;
    std::string bytes;
  } written[] = {{Format::gpl, gpl_text(r)},
                 {Format::jasc, jasc_text(r)},
                 {Format::act, act_bytes(r)},
                 {Format::hex, hex_text(r)},
                 {Format::json, json_text(r)},
                 {Format::png, swatch_png(r.swatches)},
                 {Format::json, json_text(std::vector<ExportRecord>{r})}};
  for (const auto& w : written) {
    SCOPED_TRACE(format_name(w.format));
    Format sniffed;
    // Plain hex lines need not be recognised from their contents, so that format is excused here,
    // and its sniffed value is not looked at below.
    ASSERT_TRUE(format_of_contents(w.bytes, sniffed) || w.format == Format::hex);
    if (w.format != Format::hex) {
      EXPECT_EQ(sniffed, w.format);
    }
    std::vector<int> values;
    for (const FileColour& f : read_colours(w.bytes, w.format, "F")) {
      // Goes by way of the 6-bit colour, whether the file gave it or it was derived from 8 bits.
      // The comparison can be exact because six bits to eight and back is the identity, as
      // DacConversion checks.
      const Rgb8 e = to_rgb8(vga6_of(f));
      values.insert(values.end(), {e.r, e.g, e.b});
    }
    EXPECT_EQ(values, expected);
  }
}

// A PNG made here with libpng: indexed with `palette` when it is not empty,
// else RGBA; `pixels` are indices or 0xRRGGBBAA values, `width` a row.
void append_to(png_structp png, png_bytep data, png_size_t n) {
  // libpng hands over the file piece by piece; the pointer it returns is the output string that
  // make_png registered.
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}
std::string make_png(const std::vector<png_color>& palette, const std::vector<uint32_t>& pixels, int width,
                     bool interlaced = false, const std::vector<png_byte>& entry_alpha = {}) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "libpng could not write";
    return {};
  }
  png_set_write_fn(png, &out, append_to, nullptr);
  // The number of pixels must be a multiple of the width: 8 pixels at width 4 make 2 rows.
  const int height = static_cast<int>(pixels.size()) / width;
  const bool indexed = !palette.empty();
  png_set_IHDR(png, info, width, height, 8, indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGBA,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (indexed) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  if (!entry_alpha.empty())
    png_set_tRNS(png, info, entry_alpha.data(), static_cast<int>(entry_alpha.size()), nullptr);
  png_write_info(png, info);
  // Gives 7 for an Adam7 image and 1 otherwise. Every pass is handed all the complete rows, and
  // libpng picks out the pixels that belong to it, so the loop is the same for both kinds.
  const int passes = png_set_interlace_handling(png);
  std::vector<png_byte> row;
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < height; ++y) {
      row.clear();
      for (int x = 0; x < width; ++x) {
        // An index is used as it stands. An RGBA value is taken apart from the top byte down:
        // 0x12345600 gives red 12h, green 34h, blue 56h and alpha 0.
        const uint32_t p = pixels[y * width + x];
        if (indexed)
          row.push_back(static_cast<png_byte>(p));
        else
          row.insert(row.end(), {png_byte(p >> 24), png_byte(p >> 16), png_byte(p >> 8), png_byte(p)});
      }
      png_write_row(png, row.data());
    }
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Flattens the colours as rgb8_values does for a record, but with the 8-bit values as read_colours
// returned them.
std::vector<int> values_of(const std::vector<FileColour>& colours) {
  std::vector<int> v;
  for (const FileColour& f : colours) v.insert(v.end(), {f.rgb8.r, f.rgb8.g, f.rgb8.b});
  return v;
}

TEST(ReadColours, IndexedPngGivesItsPaletteUpToTheHighestEntryItsPixelsUse) {
  std::vector<png_color> palette(200, png_color{9, 9, 9});
  palette[0] = {10, 20, 30};
  palette[1] = {40, 50, 60};
  palette[2] = {70, 80, 90};
  // Entry 1 is not used, entry 2 is: both are read; 3 to 199 are not.
  const std::string bytes = make_png(palette, {0, 2, 2, 0}, 2);
  EXPECT_EQ(values_of(read_colours(bytes, Format::png, "F")),
            (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90}));
}

TEST(ReadColours, OtherPngGivesItsDistinctColoursInOrderLeavingOutTransparentPixels) {
  // Red, green and blue are repeated and must be listed once, at their first place. 0x12345600 has
  // alpha 0 and is dropped, while 0x000000FF is opaque black and counts as a colour.
  const std::vector<uint32_t> pixels = {0xFF0000FF, 0x00FF00FF, 0xFF0000FF, 0x12345600,
                                        0x0000FFFF, 0x00FF00FF, 0x0000FFFF, 0x000000FF};
  const std::vector<int> expected = {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0};
  EXPECT_EQ(values_of(read_colours(make_png({}, pixels, 4), Format::png, "F")), expected);
  // Interlaced, the colours still come in the picture's row order, not in
  // the order the passes deliver them: in the row of six, pass 2 brings the
  // blue at x = 4 before any pass brings a green.
  EXPECT_EQ(values_of(read_colours(make_png({}, pixels, 4, true), Format::png, "F")), expected);
  const std::vector<uint32_t> wide = {0xFF0000FF, 0x00FF00FF, 0x00FF00FF, 0x00FF00FF, 0x0000FFFF, 0x000000FF};
  EXPECT_EQ(values_of(read_colours(make_png({}, wide, 6, true), Format::png, "F")),
            (std::vector<int>{255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0}));
}

TEST(ReadColours, PngWiderThanAnyPaletteImageIsRefusedBeforeItIsDecoded) {
  const std::vector<uint32_t> row(5000, 0x102030FF);
  try {
    read_colours(make_png({}, row, 5000), Format::png, "F");
    ADD_FAILURE() << "not refused";
  } catch (const Refusal& r) {
    // The message names the file without a line number, as a picture has no lines to point at.
    EXPECT_EQ(r.message.rfind("F: ", 0), 0u) << r.message;
  }
  // The accepted side of the limit: a row of 4096 pixels is read, and its one repeated colour
  // comes back once.
  EXPECT_EQ(
      read_colours(make_png({}, std::vector<uint32_t>(4096, 0x102030FF), 4096), Format::png, "F").size(), 1u);
}

TEST(ReadColours, PngPictureOfMoreThan256ColoursIsRefused) {
  std::vector<uint32_t> pixels;
  // The counter fills the green and blue bytes and the alpha is FF, so all 300 pixels are opaque
  // and different: 255 is blue 255, and 256 is green 1 with blue 0.
  for (uint32_t i = 0; i < 300; ++i) pixels.push_back(i << 8 | 0xFF);
  try {
    read_colours(make_png({}, pixels, 30), Format::png, "F");
    ADD_FAILURE() << "not refused";
  } catch (const Refusal& r) {
    EXPECT_NE(r.message.find("more than 256 colours"), std::string::npos) << r.message;
  }
}

TEST(ReadColours, WhatOfAPngsTransparencyIsLeftOutIsSaid) {
  ReadNotes notes;
  // Green occurs at alpha 80h and again opaque. It is listed once and counted as the one
  // transparent colour, while the two pixels of alpha 0 are left out and reported in a note of
  // their own.
  const std::vector<uint32_t> pixels = {0xFF0000FF, 0x00FF0080, 0x12345600,
                                        0x12345600, 0x00FF00FF, 0x0000FFFF};
  EXPECT_EQ(values_of(read_colours(make_png({}, pixels, 3), Format::png, "F", &notes)),
            (std::vector<int>{255, 0, 0, 0, 255, 0, 0, 0, 255}));
  EXPECT_EQ(notes.said,
            (std::vector<std::string>{
                "F: its 2 fully transparent pixels are left out",
                "F: 1 of its colours is transparent, wholly or in part; the VGA's colours are opaque, "
                "so they are taken without their transparency"}));
  ReadNotes indexed;
  const std::vector<png_color> palette = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  // Entries 0 and 2 have an alpha below 255, hence two transparent colours. Entry 0 is wholly
  // transparent and is kept all the same: in an indexed image the positions in the palette stay as
  // they are.
  EXPECT_EQ(values_of(read_colours(make_png(palette, {0, 1, 2, 2}, 2, false, {0, 255, 40}), Format::png, "F",
                                   &indexed)),
            (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  ASSERT_EQ(indexed.said.size(), 1u);
  EXPECT_EQ(indexed.said[0].rfind("F: 2 of its colours are transparent", 0), 0u) << indexed.said[0];
  ReadNotes opaque;
  read_colours(make_png({}, {0xFF0000FF, 0x00FF00FF}, 2), Format::png, "F", &opaque);
  EXPECT_TRUE(opaque.said.empty());
}

TEST(ReadColours, AnActWithoutACountKeepsItsWholeTableForPositions) {
  std::string table(768, '\0');
  for (int i = 0; i < 12; ++i)
    table[3 * i] = static_cast<char>(10 + i);  // then two black colours, then the rest
  ReadNotes notes;
  // Twelve entries have a red value of 10 to 21 and the other 256 - 12 = 244 are black. Without a
  // count the colours end at the last one that is not black; the notes keep the full table and the
  // number left out.
  EXPECT_EQ(read_colours(table, Format::act, "F", &notes).size(), 12u);
  EXPECT_EQ(notes.black_left_out, 244u);
  EXPECT_EQ(notes.whole_table.size(), 256u);
  // With a count, nothing is left out.
  std::string counted = table + std::string("\x00\x0E\xFF\xFF", 4);
  ReadNotes none;
  // The closing bytes 00h 0Eh give a count of 14, so the two black entries after the twelve are
  // colours of the file and not filling.
  EXPECT_EQ(read_colours(counted, Format::act, "F", &none).size(), 14u);
  EXPECT_EQ(none.black_left_out, 0u);
}

}  // namespace
