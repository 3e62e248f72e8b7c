// build/tinta-palette end to end: its help, the export of every BESTHUES
// record against hlsdac's own output, imports loaded in TINTA headless,
// export then import, the appended record against TINTA's own save, the
// checker's findings, and bad input refused with nothing written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <zlib.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "apps/tinta_palette/inversion.h"
#include "tool_fixture.h"

using palfile_test::record;
using palfile_test::record_head;
using palfile_test::register_line;
using palfile_test::sample_palette;
using palfile_test::Value;
using tool_test::Scratch;
using tool_test::ToolRun;
using namespace tinta_palette;

namespace {

// The whole file as bytes, read once before any test runs. Tests copy it into their scratch
// directories and later compare against it, so it has to stay unchanged.
const std::string besthues = support::read_file(std::string(SOURCE_DIR) + "/data/BESTHUES");

// The register lines of BESTHUES, read by this test: for each record, its
// registers with their hue, lightness and saturation as text.
struct Line {
  // The values stay as the text found in the file, so hlsdac is given the very same digits and no
  // rounding by a second printing can creep in.
  int reg;
  std::string hue, lightness, saturation;
};
// A descriptor line opens a record, and each later line that scans as a number and three words
// joins the record opened last. A register line before the first descriptor would make back() act
// on an empty vector, so the file must begin with a descriptor. Lines keep the file's order and
// duplicates are not merged.
std::vector<std::vector<Line>> besthues_records() {
  std::vector<std::vector<Line>> records;
  std::istringstream in(besthues);
  std::string line;
  while (std::getline(in, line)) {
    // The file ends its lines with CR LF and getline removes only the LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("Palette descriptor:", 0) == 0) {
      records.emplace_back();
      continue;
    }
    int reg;
    // Each %15s leaves the sixteenth byte for the terminating zero. An "end" line fails at %d and
    // is passed over because the count is then not 4.
    char h[16], l[16], s[16];
    if (std::sscanf(line.c_str(), "%d %15s %15s %15s", &reg, h, l, s) == 4)
      records.back().push_back({reg, h, l, s});
  }
  return records;
}

// The count comes back as text, so it is compared with "1" and not 1. Only line ends are counted:
// a message without its final newline gives "0", so a test for "1" also proves that the line was
// finished.
std::string line_count(const std::string& text) {
  return std::to_string(std::count(text.begin(), text.end(), '\n'));
}

// --- help ---

struct HelpCase {
  const char* label;
  std::vector<std::string> args;
  // Only the start of the output is fixed; the rest of the help may change without touching this
  // table.
  const char* begins;
};
// The last case names a library that does not exist and a format that is refused elsewhere, so it
// passes only if --help wins before either is looked at.
const HelpCase help_cases[] = {
    {"overview", {"--help"}, "tinta-palette: TINTA's palette library files to and from"},
    {"overview_short", {"-h"}, "tinta-palette: TINTA's palette library files to and from"},
    {"overview_word", {"help"}, "tinta-palette: TINTA's palette library files to and from"},
    {"list", {"list", "--help"}, "Usage: tinta-palette list LIB"},
    {"check", {"check", "--help"}, "Usage: tinta-palette check LIB"},
    {"export", {"export", "--help"}, "Usage: tinta-palette export LIB"},
    {"import", {"import", "--help"}, "Usage: tinta-palette import FILE"},
    {"preview", {"preview", "--help"}, "Usage: tinta-palette preview LIB"},
    {"help_among_other_arguments",
     {"export", "LIB", "--format", "bmp", "--help"},
     "Usage: tinta-palette export"},
};

class Help : public ::testing::TestWithParam<HelpCase> {};
TEST_P(Help, PrintsTheUsageAndExitsZero) {
  Scratch s;
  const ToolRun r = s.tool(GetParam().args);
  EXPECT_EQ(r.status, 0);
  // rfind with position 0 can match only at the very start, so a result of 0 means "begins with".
  // The same test is used throughout this file.
  EXPECT_EQ(r.out.rfind(GetParam().begins, 0), 0u) << r.out;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(support::entries(s.dir).empty());
}
// The label becomes part of the test's name, so labels must be unique within a table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Commands, Help, ::testing::ValuesIn(help_cases),
                         [](const auto& info) { return std::string(info.param.label); });

// --- export ---

TEST(Export, EveryBesthuesRecordIsWhatHlsdacGives) {
  Scratch s;
  s.put("BESTHUES", besthues);
  const auto records = besthues_records();
  // Without this check a file that failed to parse would give no records, and the loop below would
  // pass without comparing anything.
  ASSERT_EQ(records.size(), 9u);
  for (size_t k = 0; k < records.size(); ++k) {
    SCOPED_TRACE("record " + std::to_string(k + 1));
    const ToolRun r = s.tool({"export", "BESTHUES", "--record", std::to_string(k + 1), "--format", "json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<int> exported = tool_test::vga6_of_json(r.out);
    std::vector<int> expected;
    // hlsdac takes the lightness first and the hue twice, unlike the file, where the hue comes
    // before the lightness.
    for (const Line& l : records[k]) {
      // hlsdac's own program on the record's values, one register each.
      const auto ran = support::run_program(
          std::string(BUILD_DIR) + "/hlsdac",
          {l.lightness, l.hue, l.hue, l.saturation, "1", std::to_string(l.reg), "1"}, s.dir);
      int reg, red, green, blue;
      // All four conversions need the literal "result 0" before them, so a refusal by hlsdac stops
      // the test here, before the uninitialised numbers are read.
      ASSERT_EQ(std::sscanf(ran.out.c_str(), "result 0\n%d %d %d %d", &reg, &red, &green, &blue), 4)
          << ran.out;
      EXPECT_EQ(reg, l.reg);
      expected.insert(expected.end(), {red, green, blue});
    }
    // The expected values follow the order of the register lines in the file, so this holds only
    // while the export lists the registers in that same order.
    EXPECT_EQ(exported, expected);
    // The 8-bit values are the 6-bit ones as the display shows them.
    const ToolRun hex = s.tool({"export", "BESTHUES", "--record", std::to_string(k + 1), "--format", "hex"});
    std::string want;
    for (size_t i = 0; i < expected.size(); i += 3) {
      char line[8];
      // Adding 31 before dividing by 63 rounds to the nearest 8-bit value: 42 gives 10741 / 63 =
      // 170, written aa, and 63 gives 16096 / 63 = 255, written ff.
      std::snprintf(line, sizeof line, "%02x%02x%02x", (expected[i] * 255 + 31) / 63,
                    (expected[i + 1] * 255 + 31) / 63, (expected[i + 2] * 255 + 31) / 63);
      want += std::string(line) + "\n";
    }
    EXPECT_EQ(hex.out, want);
  }
}

TEST(Export, OnlyTheRegistersARecordNamesRegister0And15Included) {
  Scratch s;
  // The values of a register line are hue, lightness and saturation. The registers are out of
  // order and 3 appears twice, to show that the export sorts them and keeps the last line of a
  // repeated one. Register 0 has saturation 0 and lightness 0.5, a grey of 31 in 6 bits, shown as
  // (31 * 255 + 31) / 63 = 125.
  s.put("LIB", record_head("EDGES") + register_line(15, {0.0, 1.0, 1.0}) +
                   register_line(3, {0.25, 1.0, 1.0}) + register_line(0, {0.0, 0.5, 0.0}) +
                   register_line(3, {0.5, 1.0, 1.0}) + "end\r\n");
  // The name is given in lower case while the record says EDGES: the search ignores case, and the
  // output carries the record's own spelling.
  const ToolRun gpl = s.tool({"export", "LIB", "--name", "edges", "--format", "gpl"});
  ASSERT_EQ(gpl.status, 0) << gpl.err;
  // Ascending registers; register 3 from its last line (hue 0.5: yellow).
  EXPECT_EQ(gpl.out, "GIMP Palette\nName: EDGES\n#\n125 125 125\t0\n251 255   0\t3\n  0   0 255\t15\n");
}

TEST(Export, EveryRecordAsGimpPalettesNamedAfterTheirDescriptors) {
  Scratch s;
  // Each descriptor tries one rule of file naming: a repeated name gets "-2", dots, slashes and
  // spaces become underscores, a blank one falls back to its record number, and the fifth already
  // looks like the name made for the second.
  s.put("LIB", record("WARM TONES", sample_palette(1)) + record("WARM TONES", sample_palette(2)) +
                   record("../../ETC/X", sample_palette(3)) + record("  ", sample_palette(4)) +
                   record("WARM_TONES-2", sample_palette(0)));
  mkdir(s.path("out").c_str(), 0755);
  const ToolRun r = s.tool({"export", "LIB", "--format", "gpl", "-o", "out"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> names = support::entries(s.path("out"));
  // Sorting makes the comparison independent of directory order. In byte order '-' comes before
  // '.', which is why WARM_TONES-2-2.gpl is expected ahead of WARM_TONES-2.gpl.
  std::sort(names.begin(), names.end());
  // A descriptor that reads like another's second file gets a file of its own.
  EXPECT_EQ(names, (std::vector<std::string>{"WARM_TONES-2-2.gpl", "WARM_TONES-2.gpl", "WARM_TONES.gpl",
                                             "______ETC_X.gpl", "record-4.gpl"}));
  // Only the file name is altered; the Name line inside keeps the descriptor with its dots and
  // slashes.
  EXPECT_EQ(support::read_file(s.path("out/______ETC_X.gpl")).rfind("GIMP Palette\nName: ../../ETC/X\n", 0),
            0u);
  // The suffixed name belongs to the second "WARM TONES" record. The record whose descriptor
  // really is WARM_TONES-2 has to move aside to WARM_TONES-2-2.gpl.
  EXPECT_EQ(support::read_file(s.path("out/WARM_TONES-2.gpl")).rfind("GIMP Palette\nName: WARM TONES\n", 0),
            0u);
  EXPECT_EQ(
      support::read_file(s.path("out/WARM_TONES-2-2.gpl")).rfind("GIMP Palette\nName: WARM_TONES-2\n", 0),
      0u);
  // The directory is emptied first, so that any palette found in it after the refused run must
  // have come from that run.
  for (const std::string& n : names) unlink(s.path("out/" + n).c_str());
  // A place that cannot take one record's file refuses the whole export
  // before any file is written.
  ASSERT_EQ(mkdir(s.path("out/record-4.gpl").c_str(), 0755), 0);
  // The blocked name belongs to the fourth of five records: a tool that wrote each file as it went
  // would already have left three behind.
  const ToolRun refused = s.tool({"export", "LIB", "--format", "gpl", "-o", "out"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("cannot write out/record-4.gpl: it is a directory"), std::string::npos)
      << refused.err;
  EXPECT_EQ(support::entries(s.path("out")), std::vector<std::string>{"record-4.gpl"});
  rmdir(s.path("out/record-4.gpl").c_str());
  rmdir(s.path("out").c_str());
  // JSON: one array of every record.
  const ToolRun json = s.tool({"export", "LIB", "--format", "json"});
  ASSERT_EQ(json.status, 0) << json.err;
  // Five records of 14 registers with three values each, 210 numbers in all.
  EXPECT_EQ(tool_test::vga6_of_json(json.out).size(), 5u * 14 * 3);
}

TEST(List, RecordsNumberedWithTheirRegistersAndDescriptorsShownSafely) {
  Scratch s;
  // One record of each kind: a descriptor with bytes outside plain ASCII, an end line that TINTA
  // refuses, and no register lines at all. In code page 437 byte 0x81 is a u with two dots and
  // 0x1B a left arrow, so the list prints them as UTF-8 and no raw escape sequence reaches the
  // terminal.
  s.put("LIB", record("GR\x81N \x1B[31m", {{0.5, 0.25, 1.0}}) + record("B", {}, "ending") + record("C", {}));
  const ToolRun r = s.tool({"list", "LIB"});
  // A record that TINTA would refuse to load does not make the listing fail; it is only noted
  // under that record.
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "LIB: 3 records\n"
            "\n  1  GR\xC3\xBCN \xE2\x86\x90[31m\n"
            "     register      hue  lightness  saturation\n"
            "            1  0.50000    0.25000     1.00000\n"
            "\n  2  B\n"
            "     TINTA refuses to load it: its end line is not exactly \"end\"\n"
            "\n  3  C\n"
            "     no register lines: loading it changes nothing\n");
}

TEST(List, DescriptorsAreWhatTintasRecordListShows) {
  // The list holds 32 characters of a descriptor and ends it at a byte 0.
  Scratch s;
  // The first descriptor is 39 characters long, seven over what the list holds. The second needs
  // its length of 5 spelled out, or the string would end at the zero byte and lose the X.
  s.put("LIB", record(std::string(32, 'A') + "BCDEFGH", {{0.5, 0.25, 1.0}}) +
                   record(std::string("NUL\0X", 5), {{0.5, 0.5, 1.0}}));
  const ToolRun r = s.tool({"list", "LIB"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The newline right after the 32nd A is what proves the cut; without it a longer descriptor
  // would match too.
  EXPECT_NE(r.out.find("\n  1  " + std::string(32, 'A') + "\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n  2  NUL\n"), std::string::npos) << r.out;
  // --name takes them as shown.
  const ToolRun hex = s.tool({"export", "LIB", "--name", "nul", "--format", "hex"});
  EXPECT_EQ(hex.status, 0) << hex.err;
  // The shortened name is enough to find the record, again without regard to case.
  const ToolRun gpl = s.tool({"export", "LIB", "--name", std::string(32, 'a'), "--format", "gpl"});
  ASSERT_EQ(gpl.status, 0) << gpl.err;
  EXPECT_EQ(gpl.out.rfind("GIMP Palette\nName: " + std::string(32, 'A') + "\n", 0), 0u) << gpl.out;
}

// --- import ---

std::vector<Rgb6> random_colours(unsigned seed, int n) {
  // The standard fixes the sequence mt19937 gives for a seed, and a plain remainder is used in
  // place of a library distribution, whose results may differ between implementations. So a seed
  // names the same colours everywhere. The remainder by 64 keeps each value in the 6-bit range 0
  // to 63.
  std::mt19937 random(seed);
  std::vector<Rgb6> v;
  for (int i = 0; i < n; ++i)
    v.push_back({static_cast<uint8_t>(random() % 64), static_cast<uint8_t>(random() % 64),
                 static_cast<uint8_t>(random() % 64)});
  return v;
}

// One palette to import. It may hold up to 14 colours, or up to 16 when all_registers is set,
// since the tool refuses more.
struct Shape {
  const char* label;
  std::vector<Rgb6> colours;
  // It also moves the first colour from register 1 to register 0.
  bool all_registers;  // --registers 0-15
};
// The sets with 16 colours use all registers and those with 14 the default range, so each fills
// its range to the last register. The pure hues hold both 62 and 63 as full strength, since not
// every 6-bit colour need be one that hlsdac can produce.
const Shape shapes[] = {
    {"ega_defaults",
     {{0, 0, 0},
      {0, 0, 42},
      {0, 42, 0},
      {0, 42, 42},
      {42, 0, 0},
      {42, 0, 42},
      {42, 21, 0},
      {42, 42, 42},
      {21, 21, 21},
      {21, 21, 63},
      {21, 63, 21},
      {21, 63, 63},
      {63, 21, 21},
      {63, 21, 63},
      {63, 63, 21},
      {63, 63, 63}},
     true},
    {"grey_ramp",
     {{0, 0, 0},
      {5, 5, 5},
      {10, 10, 10},
      {15, 15, 15},
      {19, 19, 19},
      {24, 24, 24},
      {29, 29, 29},
      {34, 34, 34},
      {39, 39, 39},
      {44, 44, 44},
      {48, 48, 48},
      {53, 53, 53},
      {58, 58, 58},
      {63, 63, 63}},
     false},
    {"pure_hues",
     {{62, 0, 0},
      {0, 63, 0},
      {0, 0, 63},
      {62, 63, 0},
      {0, 63, 62},
      {62, 0, 62},
      {31, 0, 0},
      {0, 31, 0},
      {0, 0, 31},
      {31, 31, 0},
      {0, 31, 31},
      {31, 0, 31},
      {63, 0, 0},
      {0, 63, 63}},
     false},
    {"random_a", random_colours(1, 14), false},
    {"random_b", random_colours(2, 14), false},
    {"random_c", random_colours(3, 16), true},
};

// The 6-bit colours are written in their 8-bit display form, as a palette from elsewhere would
// have them, so the import has to find its way back to 6 bits. A 42 is written AA.
std::string hex_file(const std::vector<Rgb6>& colours) {
  std::string text;
  for (const Rgb6& c : colours) {
    const Rgb8 e = to_rgb8(c);
    char line[16];
    // Digits in upper case after a '#'; other tests write bare digits such as 102030, so both
    // forms of a hex line are covered.
    std::snprintf(line, sizeof line, "#%02X%02X%02X\n", e.r, e.g, e.b);
    text += line;
  }
  return text;
}

// The instances of this fixture run under the prefix "Palettes/", which keeps them a separate
// suite from the plain TEST(Import, ...) cases further down.
class Import : public ::testing::TestWithParam<Shape> {};

TEST_P(Import, LoadedInTintaGivesTheVgaColoursExactly) {
  const Shape& shape = GetParam();
  Scratch s;
  s.put("pal.hex", hex_file(shape.colours));
  std::vector<std::string> args = {"import", "pal.hex", "--into", "LIB", "--name", "Imported"};
  if (shape.all_registers) args.insert(args.end(), {"--registers", "0-15"});
  const ToolRun r = s.tool(args);
  ASSERT_EQ(r.status, 0) << r.err;
  // The last register is the number of colours, or one less when counting starts at 0: 14 colours
  // end at 14, and 16 colours end at 15. The -1 is converted to an unsigned size, where the
  // wrap-around cancels out in the sum.
  EXPECT_EQ(r.out, "LIB: record 1, \"IMPORTED\", registers " + std::string(shape.all_registers ? "0" : "1") +
                       " to " + std::to_string((shape.all_registers ? -1 : 0) + shape.colours.size()) + "\n");

  // What each colour should become: itself, or the nearest that can be had.
  start_pc();
  // The expectation comes from the tool's own inversion module, so what is proved here is that
  // TINTA shows the colours this module promises, not that no closer colour exists.
  Inverter inverter;
  std::vector<Rgb6> expected;
  size_t warnings = 0;
  for (const Rgb6& c : shape.colours) {
    GridHls v;
    expected.push_back(inverter.nearest(c, v));
    // A colour that had to be replaced by a near one is worth one warning line; an exact one is
    // silent.
    if (!same_colour(expected.back(), c)) ++warnings;
  }
  // Warnings go to standard error while the status stays 0: an inexact colour does not stop the
  // import.
  EXPECT_EQ(line_count(r.err), std::to_string(warnings)) << r.err;

  // TINTA loads the record: R, LIB, Enter, Enter on the only record.
  const auto run = s.run("rlib<Enter><Enter>q");
  ASSERT_EQ(run.status, 0);
  // Keys count from 0: r, l, i, b, Enter, Enter, so number 5 is the second Enter, the one that
  // loads the record.
  const auto dac = run.dac_after_key(5);
  // Equal sizes mean that no register beyond the imported ones was written, and they keep the
  // index into expected within its bounds.
  ASSERT_EQ(dac.size(), expected.size());
  for (size_t i = 0; i < dac.size(); ++i) {
    SCOPED_TRACE("colour " + std::to_string(i + 1));
    EXPECT_EQ(dac[i].reg, static_cast<int>(i) + (shape.all_registers ? 0 : 1));
    EXPECT_EQ(dac[i].r, expected[i].r);
    EXPECT_EQ(dac[i].g, expected[i].g);
    EXPECT_EQ(dac[i].b, expected[i].b);
  }
}
INSTANTIATE_TEST_SUITE_P(Palettes, Import, ::testing::ValuesIn(shapes),
                         [](const auto& info) { return std::string(info.param.label); });

// The parameter is the format name, used both for --format and as the ending of the file.
class ExportThenImport : public ::testing::TestWithParam<const char*> {};

TEST_P(ExportThenImport, GivesEveryBesthuesRecordBackColourForColour) {
  const std::string format = GetParam();
  Scratch s;
  s.put("BESTHUES", besthues);
  for (int k = 1; k <= 9; ++k) {
    SCOPED_TRACE("record " + std::to_string(k));
    // The format is passed explicitly on both ways, so the test does not depend on which file
    // endings the import recognises.
    const std::string file = "out." + format;
    const ToolRun out =
        s.tool({"export", "BESTHUES", "--record", std::to_string(k), "--format", format, "-o", file});
    ASSERT_EQ(out.status, 0) << out.err;
    // The first pass creates NEW and each later one appends to it, so NEW ends with nine records
    // named R1 to R9.
    const ToolRun in =
        s.tool({"import", file, "--format", format, "--into", "NEW", "--name", "R" + std::to_string(k)});
    ASSERT_EQ(in.status, 0) << in.err;
    EXPECT_EQ(in.err, "");  // every colour of a record can be had
    // Each pass starts without an old file, so an export that wrote nothing cannot be hidden by
    // the palette of the record before.
    unlink(s.path(file).c_str());
  }
  // The comparison waits until all nine imports are done, so an append that damaged an earlier
  // record would show as well.
  for (int k = 1; k <= 9; ++k) {
    SCOPED_TRACE("record " + std::to_string(k));
    const ToolRun a = s.tool({"export", "BESTHUES", "--record", std::to_string(k), "--format", "json"});
    const ToolRun b = s.tool({"export", "NEW", "--name", "R" + std::to_string(k), "--format", "json"});
    EXPECT_EQ(tool_test::vga6_of_json(a.out), tool_test::vga6_of_json(b.out));
    // Two failed exports would both give an empty list and compare equal; the size rules that out.
    EXPECT_EQ(tool_test::vga6_of_json(b.out).size(), 14u * 3);
  }
}
INSTANTIATE_TEST_SUITE_P(Formats, ExportThenImport,
                         ::testing::Values("gpl", "jasc", "act", "hex", "json", "png"),
                         [](const auto& info) { return std::string(info.param); });

TEST(Import, AppendsTheRecordByteForByteAsTintasSaveWritesIt) {
  Scratch s;
  // Both copies start from the same bytes. The tool appends to LIB and TINTA to LIB2, so any later
  // difference lies in the appended record.
  s.put("LIB", besthues);
  s.put("LIB2", besthues);
  s.put("site.hex", hex_file(random_colours(7, 14)));
  const ToolRun r = s.tool({"import", "site.hex", "--into", "LIB", "--name", "site palette"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "LIB: record 10, \"SITE PALETTE\", registers 1 to 14\n");
  // The nine old records must stay in front untouched; the new one only follows them.
  EXPECT_EQ(s.get("LIB").compare(0, besthues.size(), besthues), 0);
  // TINTA loads the new record and appends it to the other copy.
  std::string keys = "rlib<Enter>";
  // Nine steps down lead from record 1 to record 10, the one just imported.
  for (int i = 0; i < 9; ++i) keys += "<Down>";
  keys += "<Enter>wlib2<Enter>10site palette<Enter>q";
  ASSERT_EQ(s.run(keys).status, 0);
  // Whole files are compared, so the spacing, the digits of each value and the line ends of the
  // new record all have to match what TINTA writes.
  EXPECT_EQ(s.get("LIB2"), s.get("LIB"));
}

TEST(Import, TheAppendLimitIsTheSave) {
  // The limit applies to the library before the append: one of exactly 64,000 bytes still takes a
  // record, though it ends up longer than that, while one byte more is refused.
  for (size_t size : {64000u, 64001u}) {
    SCOPED_TRACE(size);
    Scratch s;
    const std::string lib = palfile_test::library_of_size(size);
    s.put("LIB", lib);
    s.put("p.hex", "102030\n");
    const ToolRun r = s.tool({"import", "p.hex", "--into", "LIB", "--name", "X"});
    if (size == 64000) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(s.get("LIB").compare(0, lib.size(), lib), 0);
      // Together with the unchanged start this shows that something was really added.
      EXPECT_GT(s.get("LIB").size(), lib.size());
    } else {
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err, "tinta-palette: LIB is longer than 64,000 bytes: TINTA appends no record to it\n");
      // A refusal leaves the library as it was, byte for byte.
      EXPECT_EQ(s.get("LIB"), lib);
    }
  }
}

TEST(Import, ANewLibraryIsOneRecordAndFewerColoursNameFewerRegisters) {
  Scratch s;
  s.put("gb.gpl", "GIMP Palette\nName: 4 greens\n15 56 15\n48 98 48\n139 172 15\n155 188 15\n");
  const ToolRun r = s.tool({"import", "gb.gpl", "--into", "GB", "--name", "Pocket"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string lib = s.get("GB");
  EXPECT_EQ(lib.rfind(record_head("POCKET"), 0), 0u);
  // Three lines of head, four register lines, one for each colour, and the end line: eight line
  // ends. The registers without a colour get no line.
  EXPECT_EQ(std::count(lib.begin(), lib.end(), '\n'), 3 + 4 + 1);
  EXPECT_EQ(lib.substr(lib.size() - 5), "end\r\n");
  EXPECT_EQ(s.tool({"check", "GB"}).out, "GB: ok\n");
}

// --- check ---

struct CheckCase {
  const char* label;
  std::string text;
  std::vector<std::string> findings;  // the lines expected, each its start
};

// Both strings are copied into the tables below while those are initialised, so they must stay
// defined above them.
const std::string head = record_head("BAD");
const std::string good = record("GOOD", sample_palette(1));

const CheckCase check_cases[] = {
    {"good", good + good, {"LIB: ok"}},
    {"no_end_line",
     head + register_line(1, {0.1, 0.2, 0.3}),
     {"LIB:5: the record that begins on line 1 has no end line"}},
    {"register_line_that_does_not_parse",
     head + register_line(1, {0.1, 0.2, 0.3}) + "   2   0.1 zz 0.3\r\nend\r\n",
     {"LIB:5: the lightness is not a decimal number"}},
    {"hexadecimal_value",
     head + "   2   0x0.8p0 0.5 0.5\r\nend\r\n",
     {"LIB:4: the lightness is not a decimal number"}},
    {"register_16",
     head + register_line(16, {0.1, 0.2, 0.3}) + "end\r\n",
     {"LIB:4: register 16 is not one of 0 to 15"}},
    {"long_line",
     good + head + "   1   0.1 0.2 0.3" + std::string(70, ' ') + "\r\nend\r\n",
     {"LIB:22: a line of 88 characters; at most 79"}},
    {"line_after_the_last_end",
     good + "trailing\r\n",
     {"LIB:19: a descriptor line shorter than 20 characters",
      "LIB:20: the record that begins on line 19 has no end line"}},
    {"last_line_without_line_end",
     good.substr(0, good.size() - 2),
     {"LIB:18: the last line has no line end", "LIB:18: the record that begins on line 1 has no end line"}},
    {"first_line_in_lower_case",
     "p" + good.substr(1),
     {"LIB:1: the first line does not begin with \"Palette descriptor:\""}},
    {"short_descriptor_line",
     good + "Palette descr\r\n" + good.substr(good.find("\r\n") + 2),
     {"LIB:19: a descriptor line shorter than 20 characters"}},
    {"end_line_that_is_not_exactly_end",
     record("ONE", sample_palette(1), "ending") + good,
     {"LIB:18: record 1 ends with a line that is not exactly \"end\""}},
    {"values_hlsdac_refuses",
     head + register_line(1, {0.5, 1.5, 0.5}) + register_line(2, {1.25, 0.5, 0.5}) +
         register_line(3, {0.5, 0.5, 2.0}) + "end\r\n",
     {"LIB:4: register 1: the lightness 1.5 is outside 0 to 1; loading this record ends TINTA with \"hlsdac "
      "error # 2\"",
      "LIB:5: register 2: the hue 1.25 is outside 0 to 1; loading this record ends TINTA with \"hlsdac error "
      "# 3\"",
      "LIB:6: register 3: the saturation 2 is outside 0 to 1; loading this record ends TINTA with \"hlsdac "
      "error # 9\""}},
    {"byte_ff", good + "Palette \xff\r\n", {"LIB:19: a byte 0xFF, where TINTA's reading of the file ends"}},
    {"nul_byte_in_a_register_line",
     head + std::string("   1   0.5\0 0.5 0.5\r\nend\r\n", 26),
     {"LIB:4: the lightness is not a decimal number"}},
    {"structure_and_value_together",
     head + register_line(1, {0.5, 1.5, 0.5}) + "  x\r\nend\r\n",
     {"LIB:4: register 1: the lightness", "LIB:5: no register number"}},
    {"too_long", palfile_test::library_of_size(65536), {"LIB: the file is too long for TINTA"}},
    {"empty", "", {"LIB:1: no records: the file is empty"}},
};

class Check : public ::testing::TestWithParam<CheckCase> {};

TEST_P(Check, NamesEveryProblemOnItsLine) {
  const CheckCase& c = GetParam();
  Scratch s;
  s.put("LIB", c.text);
  const ToolRun r = s.tool({"check", "LIB"});
  // Status 1 means that check worked and found something; 2 is kept for input the tool cannot work
  // on at all.
  EXPECT_EQ(r.status, c.findings == std::vector<std::string>{"LIB: ok"} ? 0 : 1) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  std::vector<std::string> lines;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // The count must match before the lines are paired up: it catches a surplus finding as well as a
  // lacking one, and keeps both indexes valid.
  ASSERT_EQ(lines.size(), c.findings.size()) << r.out;
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind(c.findings[i], 0), 0u) << lines[i];
  // Checking only reads: even a faulty library keeps its bytes.
  EXPECT_EQ(s.get("LIB"), c.text);
}
INSTANTIATE_TEST_SUITE_P(Files, Check, ::testing::ValuesIn(check_cases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(Check, FilesTintaRefusesToOpenAreRefusedTheSameWay) {
  Scratch s;
  s.put("GOOD", good);
  // What check calls good, list reads; what it refuses, list refuses.
  EXPECT_EQ(s.tool({"list", "GOOD"}).status, 0);
  // The table of the check tests is used again here, so a new case there must also be one that
  // list refuses, or be named in the exceptions below.
  for (const CheckCase& c : check_cases) {
    if (c.findings.size() == 1 && c.findings[0] == "LIB: ok") continue;
    if (std::string(c.label) == "end_line_that_is_not_exactly_end" ||
        std::string(c.label) == "values_hlsdac_refuses")
      continue;  // the file opens; a record of it does not load
    SCOPED_TRACE(c.label);
    s.put("LIB", c.text);
    const ToolRun r = s.tool({"list", "LIB"});
    // What check reports with status 1 becomes a refusal with status 2 here, because list cannot
    // go on without a library it can read.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("tinta-palette: LIB is ", 0), 0u) << r.err;
  }
}

// --- bad input ---

struct BadCase {
  // One command line that must be refused. Its file names refer to the files which the test lays
  // out in the scratch directory, so a case with a new name needs its file added there.
  const char* label;
  std::vector<std::string> args;
  // Compared as a substring, so a case can fix only the part that matters.
  std::string message;  // a part of the one line on standard error
};

// Some cases also fix the order of the checks: TEXT is no frame, yet the preview cases with a bad
// output or a bad record must complain of that first. The name ending in a no-break space is
// refused because code page 437 puts that character at byte 0xFF, where TINTA's reading of a file
// ends. The size in the huge_palette_file message is 17 * 1,048,576.
const BadCase bad_cases[] = {
    {"no_command", {}, "no command"},
    {"unknown_command", {"paint", "LIB"}, "unknown command \"paint\""},
    {"unknown_option", {"list", "LIB", "--colour", "red"}, "list has no option --colour"},
    {"option_without_value", {"export", "LIB", "--format"}, "--format needs a value"},
    {"two_files", {"check", "LIB", "LIB"}, "check takes one file"},
    {"unknown_export_format",
     {"export", "LIB", "--record", "1", "--format", "bmp"},
     "unknown format \"bmp\""},
    {"unknown_import_format",
     {"import", "pal.hex", "--format", "bmp", "--into", "LIB", "--name", "X"},
     "unknown format \"bmp\""},
    {"missing_format", {"export", "LIB", "--record", "1"}, "--format is missing"},
    {"missing_library", {"list", "NOPE"}, "cannot open NOPE: No such file or directory"},
    {"library_is_a_directory", {"list", "SUB"}, "SUB is not a file"},
    {"library_is_a_named_pipe", {"list", "FIFO"}, "FIFO is not a file"},
    {"check_a_named_pipe", {"check", "FIFO"}, "FIFO is not a file"},
    {"import_from_a_named_pipe",
     {"import", "FIFO", "--format", "hex", "--into", "LIB", "--name", "X"},
     "FIFO is not a file"},
    {"import_into_a_named_pipe",
     {"import", "pal.hex", "--into", "FIFO", "--name", "X"},
     "FIFO is not a file"},
    {"not_a_library", {"list", "TEXT"}, "TEXT is not a palette library TINTA can read"},
    {"huge_library", {"list", "HUGE"}, "HUGE is not a palette library TINTA can read"},
    {"huge_palette_file",
     {"import", "huge.hex", "--into", "LIB", "--name", "X"},
     "huge.hex is 17825792 bytes long"},
    {"malformed_colour_line",
     {"import", "bad.hex", "--into", "LIB", "--name", "X"},
     "bad.hex:2: not a hex colour"},
    {"bytes_128_to_255_in_a_colour_line",
     {"import", "high.gpl", "--into", "LIB", "--name", "X"},
     "high.gpl:2: not a colour line"},
    {"no_colours", {"import", "empty.hex", "--into", "LIB", "--name", "X"}, "empty.hex holds no colours"},
    {"format_unknown_from_the_file",
     {"import", "mystery", "--into", "LIB", "--name", "X"},
     "cannot tell the format of mystery"},
    {"fifteen_colours",
     {"import", "fifteen.hex", "--into", "LIB", "--name", "X"},
     "fifteen.hex holds 15 colours; a record takes at most 14"},
    {"seventeen_colours",
     {"import", "seventeen.hex", "--into", "LIB", "--name", "X", "--registers", "0-15"},
     "seventeen.hex holds 17 colours; a record takes at most 16"},
    {"other_registers",
     {"import", "pal.hex", "--into", "LIB", "--name", "X", "--registers", "2-15"},
     "--registers takes 1-14 or 0-15"},
    {"missing_into", {"import", "pal.hex", "--name", "X"}, "--into LIB is missing"},
    {"missing_name", {"import", "pal.hex", "--into", "LIB"}, "--name DESC is missing"},
    {"empty_name", {"import", "pal.hex", "--into", "LIB", "--name", ""}, "--name: a descriptor is 1 to 32"},
    {"name_too_long",
     {"import", "pal.hex", "--into", "LIB", "--name", std::string(33, 'A')},
     "--name: a descriptor"},
    {"name_not_utf8",
     {"import", "pal.hex", "--into", "LIB", "--name", "A\xff"},
     "--name: it is not UTF-8 text"},
    {"name_with_the_end_byte",
     {"import", "pal.hex", "--into", "LIB", "--name", "A\xc2\xa0"},
     "--name: a descriptor"},
    {"name_outside_code_page_437",
     {"import", "pal.hex", "--into", "LIB", "--name", "\xe2\x82\xac"},
     "--name: U+20AC has no place in code page 437"},
    {"import_into_a_file_that_is_no_library",
     {"import", "pal.hex", "--into", "TEXT", "--name", "X"},
     "TEXT is not a palette library TINTA can read"},
    {"import_into_a_missing_directory",
     {"import", "pal.hex", "--into", "nodir/LIB", "--name", "X"},
     "cannot create nodir/LIB: no such directory"},
    {"record_that_does_not_exist",
     {"export", "LIB", "--record", "3", "--format", "hex"},
     "there is no record 3: the file holds 2"},
    {"name_that_does_not_exist",
     {"export", "LIB", "--name", "NOPE", "--format", "hex"},
     "there is no record named \"NOPE\""},
    {"record_zero",
     {"export", "LIB", "--record", "0", "--format", "hex"},
     "--record takes a record number from 1"},
    {"record_and_name",
     {"export", "LIB", "--record", "1", "--name", "GOOD", "--format", "hex"},
     "give --record or --name, not both"},
    {"one_record_formats_need_a_record",
     {"export", "LIB", "--format", "hex"},
     "--format hex exports one record"},
    {"binary_without_o",
     {"export", "LIB", "--record", "1", "--format", "png"},
     "--format png writes a binary file"},
    {"output_over_a_directory",
     {"export", "LIB", "--record", "1", "--format", "hex", "-o", "SUB"},
     "cannot write SUB: it is a directory"},
    {"output_through_a_link_to_nothing",
     {"export", "LIB", "--record", "1", "--format", "hex", "-o", "DANGLING"},
     "cannot write DANGLING: it is a link to nothing"},
    {"output_over_the_library",
     {"export", "LIB", "--record", "1", "--format", "hex", "-o", "LIB"},
     "-o LIB is the same file as LIB"},
    {"preview_over_the_library", {"preview", "LIB", "TEXT", "-o", "LIB"}, "-o LIB is the same file as LIB"},
    {"preview_over_a_directory",
     {"preview", "LIB", "TEXT", "-o", "SUB"},
     "cannot write SUB: it is a directory"},
    {"output_into_a_missing_directory",
     {"export", "LIB", "--record", "1", "--format", "hex", "-o", "nodir/x.hex"},
     "cannot write nodir/x.hex"},
    {"gpl_of_every_record_into_a_file",
     {"export", "LIB", "--format", "gpl", "-o", "pal.hex"},
     "-o pal.hex: every record's palette goes into a directory"},
    {"record_whose_values_end_tinta",
     {"export", "LIB", "--record", "2", "--format", "hex"},
     "record 2, line 22: register 1: the lightness 1.5 is outside 0 to 1"},
    {"preview_without_a_frame",
     {"preview", "LIB", "-o", "x.png"},
     "preview needs a library and a frame file"},
    {"preview_without_o", {"preview", "LIB", "TEXT"}, "-o OUT.png is missing"},
    {"preview_of_a_file_that_is_no_frame", {"preview", "LIB", "TEXT", "-o", "x.png"}, "TEXT"},
    {"preview_of_a_missing_frame", {"preview", "LIB", "NOFRAME", "-o", "x.png"}, "NOFRAME"},
    {"preview_of_a_named_pipe", {"preview", "LIB", "FIFO", "-o", "x.png"}, "FIFO"},
    {"preview_with_a_record_hlsdac_refuses",
     {"preview", "LIB", "--record", "2", "TEXT", "-o", "x.png"},
     "record 2, line 22"},
};

class BadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadInput, OneLineOnStandardErrorStatus2AndNothingWritten) {
  const BadCase& c = GetParam();
  Scratch s;
  s.put("LIB", good + head + register_line(1, {0.5, 1.5, 0.5}) + "end\r\n");
  s.put("TEXT", "hello\r\n");
  s.put("pal.hex", "102030\n405060\n");
  s.put("bad.hex", "102030\n10203\n");
  // Bytes above 127 are negative where char is signed, which matters to a reader that passes them
  // to the character functions of the C library.
  s.put("high.gpl", "GIMP Palette\n\xe9\xff 1 2\n");
  s.put("empty.hex", "\n\n");
  s.put("mystery", "what is this\n");
  std::string fifteen, seventeen;
  for (int i = 0; i < 15; ++i) fifteen += "102030\n";
  for (int i = 0; i < 17; ++i) seventeen += "102030\n";
  s.put("fifteen.hex", fifteen);
  s.put("seventeen.hex", seventeen);
  mkdir(s.path("SUB").c_str(), 0755);
  // Nothing stands at the other end of this pipe, so a tool that simply opened it would wait until
  // its alarm killed it, giving 128 + 14 = 142 and not 2.
  ASSERT_EQ(mkfifo(s.path("FIFO").c_str(), 0644), 0);
  // The target does not exist; a tool that followed the link would create a file called nowhere,
  // and the comparison at the end would show it.
  ASSERT_EQ(symlink("nowhere", s.path("DANGLING").c_str()), 0);
  // Sparse: a library of 5 GB and a palette file of 17 MiB.
  for (const auto& [name, size] :
       {std::pair<const char*, off_t>{"HUGE", 5000000000LL}, {"huge.hex", 17825792}}) {
    const int fd = ::open(s.path(name).c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // ftruncate sets the size without writing data, so the 5 GB take almost no disk space.
    ASSERT_EQ(ftruncate(fd, size), 0);
    ::close(fd);
  }
  // Taken after all the files are in place and just before the run, so any difference afterwards
  // is the tool's doing.
  const auto before = tool_test::contents(s.dir);

  const ToolRun r = s.tool(c.args);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("tinta-palette: ", 0), 0u) << r.err;
  EXPECT_EQ(line_count(r.err), "1") << r.err;
  EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  // This covers new files, changed bytes and leftover temporary files alike.
  EXPECT_EQ(tool_test::contents(s.dir), before);
  rmdir(s.path("SUB").c_str());
}
INSTANTIATE_TEST_SUITE_P(Refusals, BadInput, ::testing::ValuesIn(bad_cases),
                         [](const auto& info) { return std::string(info.param.label); });

// --- where output goes ---

// Runs the tool in `dir` with its standard output going to `out` (as
// /dev/full), opened with O_WRONLY and `out_flags`, and a file-size limit of
// `most_bytes`; standard error is kept in a file outside `dir`.
ToolRun run_limited(const std::vector<std::string>& args, const std::string& dir, const std::string& out,
                    rlim_t most_bytes, int out_flags = 0, int resource = RLIMIT_FSIZE) {
  // As run_tool does, but the caller chooses where standard output goes and which resource is
  // limited, so that failing writes and scarce memory can be tried out.
  const std::string program = std::string(BUILD_DIR) + "/tinta-palette";
  char pattern[] = "/tmp/tool-err-XXXXXX";
  const int err_fd = mkstemp(pattern);
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  const pid_t pid = fork();
  if (pid == 0) {
    // Opened before the change of directory, so a relative path in `out` would be taken from the
    // test's own directory; the callers pass absolute ones.
    const int out_fd = ::open(out.c_str(), O_WRONLY | out_flags);
    if (chdir(dir.c_str()) != 0 || out_fd < 0) _exit(126);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    // The limit is set in the child, so the test itself is not bound by it, and both it and the
    // alarm survive execv. With RLIMIT_FSIZE it holds for the file behind standard error too, so
    // it must leave room for the message.
    const rlimit limit{most_bytes, most_bytes};
    setrlimit(resource, &limit);
    alarm(60);
    execv(program.c_str(), support::argv_of(all).data());
    _exit(127);
  }
  // The `out` member stays empty here, as standard output went elsewhere.
  ToolRun r;
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  // A tool ended by a signal shows as 128 plus its number, which no test here takes for the
  // refusal status 2.
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  ::close(err_fd);
  r.err = support::read_file(pattern);
  unlink(pattern);
  return r;
}

TEST(Output, ThroughALinkTheFileItLeadsToIsWrittenAndTheLinkStays) {
  Scratch s;
  s.put("LIB", good);
  s.put("real.hex", "old\n");
  ASSERT_EQ(symlink("real.hex", s.path("LINK").c_str()), 0);
  const ToolRun r = s.tool({"export", "LIB", "--record", "1", "--format", "hex", "-o", "LINK"});
  ASSERT_EQ(r.status, 0) << r.err;
  struct stat st;
  // lstat looks at the link itself; stat would follow it and could not tell whether it had been
  // replaced.
  ASSERT_EQ(lstat(s.path("LINK").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
  // The second export has no -o and writes to standard output, which gives the bytes that should
  // now be in the linked file.
  EXPECT_EQ(s.get("real.hex"), s.tool({"export", "LIB", "--record", "1", "--format", "hex"}).out);
}

TEST(Output, APipeOrADeviceGetsTheBytesStraightAndStaysWhatItIs) {
  Scratch s;
  s.put("LIB", good);
  const std::string hex = s.tool({"export", "LIB", "--record", "1", "--format", "hex"}).out;
  ASSERT_EQ(mkfifo(s.path("FIFO").c_str(), 0644), 0);
  // With no reader the pipe is refused at once.
  const ToolRun unread = s.tool({"export", "LIB", "--record", "1", "--format", "hex", "-o", "FIFO"});
  // Opening a pipe for writing normally waits for a reader; the tool must report the lack of one
  // instead of hanging.
  EXPECT_EQ(unread.status, 2);
  EXPECT_NE(unread.err.find("named pipe that nothing reads"), std::string::npos) << unread.err;
  // A reader is there before the tool opens the pipe.
  const int reader = ::open(s.path("FIFO").c_str(), O_RDONLY | O_NONBLOCK);
  // O_NONBLOCK lets the reading end open at once although no writer is there yet. It stays open
  // during the run, so the tool finds a reader.
  ASSERT_GE(reader, 0);
  const ToolRun r = s.tool({"export", "LIB", "--record", "1", "--format", "hex", "-o", "FIFO"});
  EXPECT_EQ(r.status, 0) << r.err;
  char buffer[4096];
  // The tool has ended by now and its bytes wait in the pipe: 14 lines of seven bytes are 98, far
  // below both the pipe's capacity and this buffer, so one read takes them all.
  const ssize_t n = ::read(reader, buffer, sizeof buffer);
  ::close(reader);
  // A failed read gives -1 and an empty pipe 0; both become an empty string, which then fails the
  // comparison.
  EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0), hex);
  struct stat st;
  ASSERT_EQ(lstat(s.path("FIFO").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  unlink(s.path("FIFO").c_str());
  // A tool that writes a new file and renames it over the target would destroy the device when run
  // as root.
  const ToolRun null = s.tool({"export", "LIB", "--record", "1", "--format", "json", "-o", "/dev/null"});
  EXPECT_EQ(null.status, 0) << null.err;
  ASSERT_EQ(lstat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode)) << "/dev/null was replaced";
}

TEST(Output, AStreamNameIsWrittenWhereTheStreamStandsNotReplaced) {
  Scratch s;
  s.put("LIB", good);
  const std::string hex = s.tool({"export", "LIB", "--record", "1", "--format", "hex"}).out;
  // Standard output appended to a file (a shell's >>): what the file held
  // stays, and the export follows it.
  s.put("log", "before\n");
  const ToolRun r = run_limited({"export", "LIB", "--record", "1", "--format", "hex", "-o", "/dev/stdout"},
                                s.dir, s.path("log"), RLIM_INFINITY, O_APPEND);
  EXPECT_EQ(r.status, 0) << r.err;
  // Replacing or truncating the file behind the stream would lose the first line.
  EXPECT_EQ(s.get("log"), "before\n" + hex);
}

TEST(Output, AFullStandardOutputOrTheFileSizeLimitIsAFailureThatLeavesNothing) {
  Scratch s;
  s.put("LIB", good);
  s.put("pal.hex", "102030\n405060\n");
  const rlim_t unlimited = RLIM_INFINITY;
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"list", "LIB"},
                                             {"check", "LIB"},
                                             {"export", "LIB", "--record", "1", "--format", "hex"},
                                             {"--help"}}) {
    SCOPED_TRACE(args[0]);
    // Each write to /dev/full fails with "no space left". Buffered output may meet that error only
    // when it is flushed, so the tool has to check the flush as well before it reports success.
    const ToolRun r = run_limited(args, s.dir, "/dev/full", unlimited);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tinta-palette: cannot write to standard output: No space left on device\n");
  }
  const auto before = tool_test::contents(s.dir);
  // The export is some 2 KB, the library with one more record some 1.6 KB.
  const ToolRun json =
      run_limited({"export", "LIB", "--format", "json", "-o", "all.json"}, s.dir, "/dev/null", 1024);
  // Going over the file-size limit sends SIGXFSZ, which by default ends the process. Status 2 with
  // a message therefore also means that the signal did not kill the tool.
  EXPECT_EQ(json.status, 2);
  EXPECT_EQ(json.err, "tinta-palette: cannot write all.json: File too large\n");
  // The limit leaves room for the old library and 100 bytes more, so writing fails in the course
  // of the new record.
  const ToolRun import = run_limited({"import", "pal.hex", "--into", "LIB", "--name", "X"}, s.dir,
                                     "/dev/null", good.size() + 100);
  EXPECT_EQ(import.status, 2);
  EXPECT_EQ(line_count(import.err), "1") << import.err;
  // Neither a half-written export nor a temporary file may remain, and the library must still hold
  // its old bytes.
  EXPECT_EQ(tool_test::contents(s.dir), before);
}

// An interlaced RGB picture of one colour, `width` x `height`, written
// here with zlib: a few kilobytes that decode to width x height pixels.
std::string plain_interlaced_png(uint32_t width, uint32_t height) {
  // PNG stores its numbers with the highest byte first.
  auto be32 = [](std::string& s, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
  };
  // A chunk is its length, type, data and checksum. The length counts the data alone, while the
  // checksum covers the type too.
  auto chunk = [&](std::string& png, const char* type, const std::string& data) {
    be32(png, static_cast<uint32_t>(data.size()));
    const std::string typed = type + data;
    png += typed;
    be32(png, static_cast<uint32_t>(
                  crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
  };
  // The seven passes of Adam7: start column and row, column and row steps.
  const uint32_t passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                 {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  std::string raw;
  for (const auto& p : passes) {
    // The number of columns of this pass, rounded up: with width 4096, start 4 and step 8 it is
    // (4096 - 4 + 7) / 8 = 512. A picture no wider than the start column has none, and the test
    // before the subtraction keeps the unsigned value from wrapping.
    const uint32_t columns = width > p[0] ? (width - p[0] + p[2] - 1) / p[2] : 0;
    const uint32_t rows = height > p[1] ? (height - p[1] + p[3] - 1) / p[3] : 0;
    // A pass without columns has no bytes in the stream, not even the filter byte of each row.
    if (columns == 0) continue;
    // Each row is one filter byte and three bytes a pixel. For 4096 x 4096 that is 50,331,648
    // bytes of pixels and 7,680 filter bytes over all the passes.
    raw.append(size_t{rows} * (1 + 3 * size_t{columns}), '\0');  // filter 0, black
  }
  std::string packed(compressBound(static_cast<uLong>(raw.size())), '\0');
  // This goes in as the room available and comes back as the length used, to which the string is
  // then cut.
  uLongf packed_size = static_cast<uLongf>(packed.size());
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 9);
  packed.resize(packed_size);
  std::string header;
  be32(header, width);
  be32(header, height);
  // The explicit length keeps the zero bytes in the string. With the two sizes before it the
  // header has the 13 bytes that IHDR requires.
  header += std::string("\x08\x02\x00\x00\x01", 5);  // 8-bit RGB, interlaced
  std::string png = "\x89PNG\r\n\x1a\n";
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", packed);
  chunk(png, "IEND", "");
  return png;
}

// Large hostile inputs of every reader, under a limit on the tool's memory
// (address space) of its own needs and four times the input: each is
// imported or refused in one line, never ended by the lack of memory.
TEST(BadInput, HugeInputsImportOrAreRefusedWithinFourTimesTheirSize) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#endif
  // 16 MiB, less than the 17 MiB file that another test expects to be refused for its size, so
  // these inputs get as far as the readers.
  constexpr size_t input_bytes = size_t{16} << 20;
  // What the tool takes for itself (its libraries, a small import), with room.
  constexpr rlim_t own = rlim_t{32} << 20;
  // Repeats the unit as long as the whole still fits, so the text never passes input_bytes and
  // always closes with its tail. With the seven bytes of a hex line that makes 2,396,745 lines.
  auto repeated = [](const std::string& head, const std::string& unit, const std::string& tail) {
    std::string text = head;
    while (text.size() + unit.size() + tail.size() <= input_bytes) text += unit;
    return text + tail;
  };
  const struct {
    const char* label;
    std::string name;
    std::string bytes;
    // The imported cases hold a single colour, however many bytes or pixels they have.
    const char* refusal;  // a piece of the one line; null: imported
  } cases[] = {
      {"a JSON array of zeros", "zeros.json", repeated("[0", ",0", "]"),
       "more values than a palette file holds"},
      {"JSON arrays in arrays", "nested.json", repeated("[[0,0,0,0]", ",[0,0,0,0]", "]"), "more values"},
      {"a JSON object of many members", "members.json", repeated("{\"k\":0", ",\"k\":0", "}"), "more values"},
      {"one JSON string", "string.json", repeated("\"", "a", "\""), "not a palette record"},
      {"hex colours", "many.hex", repeated("", "000000\n", ""), "colours; a record takes at most 14"},
      {"empty hex lines", "empty.hex", repeated("", "\n", ""), "holds no colours"},
      {"GIMP colour lines", "many.gpl", repeated("GIMP Palette\n", "0 0 0\n", ""), "colours; a record"},
      {"empty GIMP lines", "empty.gpl", repeated("GIMP Palette\n", "\n", ""), "holds no colours"},
      {"JASC lines after its colours", "long.pal", repeated("JASC-PAL\r\n0100\r\n1\r\n0 0 0\r\n", "\r\n", ""),
       nullptr},
      {"an interlaced picture", "big.png", plain_interlaced_png(4096, 4096), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Scratch s;
    s.put(c.name, c.bytes);
    // For the 16 MiB texts this gives 32 + 64 = 96 MiB. The picture packs into a few kilobytes, so
    // its limit stays close to 32 MiB, while its pixels at three bytes each would need 48 MiB: it
    // can be imported only if it is never held whole in memory.
    const rlim_t limit = own + 4 * static_cast<rlim_t>(c.bytes.size());
    const ToolRun r = run_limited({"import", c.name, "--into", "LIB", "--name", "X"}, s.dir, "/dev/null",
                                  limit, 0, RLIMIT_AS);
    if (c.refusal) {
      // An allocation failure that nobody catches would end in an abort, 128 + 6 = 134, and not in
      // a status of 2.
      EXPECT_EQ(r.status, 2) << r.err;
      EXPECT_EQ(line_count(r.err), "1") << r.err;
      EXPECT_NE(r.err.find(c.refusal), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
    }
  }
}

TEST(BadInput, AFileThisUserMayNotWriteIsLeftAsItWas) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  Scratch s;
  s.put("LIB", good);
  s.put("pal.hex", "102030\n");
  // Only the file is made read-only. The directory can still be written, so a tool that replaces
  // the library by a rename would succeed unless it looks at the file's own permission first.
  chmod(s.path("LIB").c_str(), 0444);
  const ToolRun r = s.tool({"import", "pal.hex", "--into", "LIB", "--name", "X"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(line_count(r.err), "1");
  EXPECT_EQ(s.get("LIB"), good);
}

}  // namespace
