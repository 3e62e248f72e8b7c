// tinta-palette import of palettes of any size and of its own exports: a
// palette of 27 colours (Tango's colour list, written here by hand) taken by
// position and picked, JSON exports that come back into their registers,
// the warning that names the file's colour and the VGA's, an ACT's unused
// entries and a PNG's transparency said, and palettes exported into a
// folder that is made when its parent is there.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "apps/tinta_palette/inversion.h"
#include "apps/tinta_palette/vga_colours.h"
#include "tool_fixture.h"

using palfile_test::record_head;
using palfile_test::register_line;
using palfile_test::Value;
using tool_test::Scratch;
using tool_test::ToolRun;
using namespace tinta_palette;

namespace {

// Tango's colours, family by family: butter, orange, chocolate, chameleon,
// sky blue, plum, scarlet red (light, middle, dark), and six aluminiums.
const char* const tango[27] = {"fce94f", "edd400", "c4a000", "fcaf3e", "f57900", "ce5c00", "e9b96e",
                               "c17d11", "8f5902", "8ae234", "73d216", "4e9a06", "729fcf", "3465a4",
                               "204a87", "ad7fa8", "75507b", "5c3566", "ef2929", "cc0000", "a40000",
                               "eeeeec", "d3d7cf", "babdb6", "888a85", "555753", "2e3436"};
const char* const tango_names[8] = {"Butter",   "Orange", "Chocolate",   "Chameleon",
                                    "Sky Blue", "Plum",   "Scarlet Red", "Aluminium"};
// The first 21 positions run three to a family, so 20 gives 20 / 3 = 6, Scarlet Red. The six
// aluminiums share family 7; dividing alone would send positions 24 to 26 to an eighth index that
// has no name.
int family_of(size_t position) { return position < 21 ? static_cast<int>(position / 3) : 7; }

// Takes six hex digits without a leading '#', which stoul would reject by throwing. Each cast
// keeps the low eight bits of the shifted number: "fce94f" gives 0xfc, then 0xfce9 cut to 0xe9,
// then 0x4f.
Rgb8 rgb8_of(const std::string& hex) {
  const unsigned v = std::stoul(hex, nullptr, 16);
  return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

// The palette file the README's example imports, as GIMP writes one.
std::string tango_gpl() {
  // The path starts at the source tree, so the file is found whatever directory the tests run in.
  // The tests put a copy into their scratch folder and import that.
  return support::read_file(std::string(SOURCE_DIR) + "/tests/palette_tool/Tango.gpl");
}

// What TINTA shows for a colour of a file: its nearest 6-bit colour, or the
// nearest of those five-decimal values give.
Rgb6 shown_of(Rgb8 file_colour) {
  // The emulated PC is started before the inverter is asked for anything, as the Inversion fixture
  // does in SetUp. The five-decimal values that nearest fills in are dropped, since callers here
  // compare only the resulting colour.
  start_pc();
  Inverter inverter;
  GridHls values;
  return inverter.nearest(to_rgb6(file_colour), values);
}

// The registers and 6-bit colours of record `record` of `lib`, as the
// tool's JSON export gives them.
std::map<int, std::vector<int>> registers_of(const Scratch& s, const std::string& lib, int record) {
  // A helper that returns a value can't use ASSERT, so a failed export is recorded here and the
  // caller goes on with whatever the output matched, often an empty map. Callers that index with
  // at() therefore check the size first.
  const ToolRun r = s.tool({"export", lib, "--record", std::to_string(record), "--format", "json"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::map<int, std::vector<int>> out;
  // The dot doesn't match a line break, so a register and its vga6 triple must stand on one line
  // of the export. The lazy .*? stops at the first triple after the register number, which keeps
  // one entry from taking the colour of a later one.
  const std::regex entry("\"register\": (\\d+),.*?\"vga6\": \\[(\\d+), (\\d+), (\\d+)\\]");
  for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), entry); it != std::sregex_iterator(); ++it)
    out[std::stoi((*it)[1])] = {std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4])};
  return out;
}

// Widens the components to int so that they compare with what registers_of parsed and print as
// numbers, not characters, when a check fails.
std::vector<int> as_values(Rgb6 c) { return {c.r, c.g, c.b}; }

TEST(ImportAnySize, TheTangoFileHoldsTheColoursTheTestsKnow) {
  const std::string text = tango_gpl();
  for (const char* c : tango) {
    const Rgb8 v = rgb8_of(c);
    char line[16];
    // The line break in front and the tab behind pin the match to a whole row start: fce94f is
    // looked for as "252 233  79" with both around it. Without them the digits could match inside
    // another number.
    std::snprintf(line, sizeof line, "\n%3d %3d %3d\t", v.r, v.g, v.b);
    EXPECT_NE(text.find(line), std::string::npos) << c;
  }
}

TEST(ImportAnySize, APaletteOfMoreColoursThanARecordIsRefusedNamingTheWaysToChoose) {
  Scratch s;
  s.put("Tango.gpl", tango_gpl());
  const ToolRun r = s.tool({"import", "Tango.gpl", "--into", "LIB", "--name", "tango"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(
      r.err,
      "tinta-palette: Tango.gpl holds 27 colours; a record takes at most 14 (registers 1 to 14; "
      "--registers 0-15 takes 16): --take FIRST-LAST takes the colours at those positions, --pick 14 the "
      "14 that stand best for all of them\n");
  // A refused import must leave nothing behind, not even an empty library.
  EXPECT_FALSE(support::exists(s.path("LIB")));
}

TEST(ImportAnySize, TakeChoosesColoursByPosition) {
  Scratch s;
  s.put("Tango.gpl", tango_gpl());
  // Positions count from 1 and both ends are included, so 10-21 is twelve colours. Register 1 gets
  // position 10, which is tango[9], hence the index reg + 8 below.
  const ToolRun r = s.tool({"import", "Tango.gpl", "--into", "LIB", "--name", "tango", "--take", "10-21"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "LIB: record 1, \"TANGO\", registers 1 to 12\n");
  const auto got = registers_of(s, "LIB", 1);
  ASSERT_EQ(got.size(), 12u);
  for (int reg = 1; reg <= 12; ++reg)
    EXPECT_EQ(got.at(reg), as_values(shown_of(rgb8_of(tango[reg + 8])))) << "register " << reg;
  // In turn: a start below the first position, a reversed range, an end past the 27 colours, no
  // number at all, and a single position without a dash.
  for (const char* bad : {"0-3", "5-4", "1-28", "x", "3"}) {
    const ToolRun refused = s.tool({"import", "Tango.gpl", "--into", "LIB", "--name", "t", "--take", bad});
    EXPECT_EQ(refused.status, 2) << bad;
    EXPECT_NE(refused.err.find("--take"), std::string::npos) << refused.err;
  }
}

TEST(ImportAnySize, PickChoosesColoursThatStandForThePaletteInItsOrder) {
  Scratch s;
  s.put("Tango.gpl", tango_gpl());
  const ToolRun r = s.tool({"import", "Tango.gpl", "--into", "LIB", "--name", "tango", "--pick", "14"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto got = registers_of(s, "LIB", 1);
  ASSERT_EQ(got.size(), 14u);
  // Each register holds a colour of the palette, later registers later ones.
  std::vector<std::vector<int>> shown;
  // The library holds only what the VGA can show, so the palette is put through the same
  // conversion before registers are matched against it.
  for (const char* c : tango) shown.push_back(as_values(shown_of(rgb8_of(c))));
  std::vector<size_t> positions;
  for (const auto& [reg, vga] : got) {
    // 27 is one past the last position and means that nothing matched. The map yields registers in
    // ascending order, and each search accepts only positions after the previous match. Taking the
    // earliest match leaves the most room for later registers if two palette colours show alike.
    size_t at = 27;
    for (size_t i = 0; i < 27; ++i)
      if (shown[i] == vga && (positions.empty() || i > positions.back())) {
        at = i;
        break;
      }
    ASSERT_LT(at, 27u) << "register " << reg << " holds no colour of the palette after the one before";
    positions.push_back(at);
  }
  // With 14 picks for eight families, a choice that crowds into the large aluminium group or into
  // similar hues would leave some family out.
  std::set<int> families;
  for (size_t p : positions) families.insert(family_of(p));
  EXPECT_EQ(families.size(), 8u) << "fourteen picks stand for every family of the palette";
  // The pick is the same on every machine.
  EXPECT_EQ(positions, (std::vector<size_t>{1, 4, 6, 7, 10, 11, 12, 14, 15, 17, 19, 22, 24, 26}));
  const ToolRun some =
      s.tool({"import", "Tango.gpl", "--into", "LIB", "--name", "t", "--take", "22-27", "--pick", "3"});
  ASSERT_EQ(some.status, 0) << some.err;
  EXPECT_EQ(registers_of(s, "LIB", 2).size(), 3u) << "--pick chooses among the colours --take takes";
  // A palette of more colours than any palette holds is a picture.
  std::string huge = "GIMP Palette\n";
  // Each i gives its own pair of i % 64 and i / 64, so all 1100 colours differ and exceed the
  // limit of 1024. The largest components are 4 * 63 = 252 and 4 * 17 = 68, within a byte.
  for (int i = 0; i < 1100; ++i)
    huge += std::to_string(4 * (i % 64)) + " " + std::to_string(4 * (i / 64)) + " 8\n";
  s.put("huge.gpl", huge);
  const ToolRun picture = s.tool({"import", "huge.gpl", "--into", "LIB", "--name", "t", "--pick", "8"});
  EXPECT_EQ(picture.status, 2);
  EXPECT_NE(
      picture.err.find(
          "different colours; --pick chooses among at most 1024 (--take FIRST-LAST narrows them first)"),
      std::string::npos)
      << picture.err;
  // The limit applies to what --take leaves: 1000 colours pass although the file holds 1100.
  EXPECT_EQ(s.tool({"import", "huge.gpl", "--into", "LIB", "--name", "t", "--take", "1-1000", "--pick", "8"})
                .status,
            0);
  // None to pick, one more than the 14 registers of the default range, and six out of the five
  // colours taken. The first element spells out its type because the list's element type is
  // deduced from it; the braces after it convert.
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"--pick", "0"}, {"--pick", "15"}, {"--take", "1-5", "--pick", "6"}}) {
    std::vector<std::string> args = {"import", "Tango.gpl", "--into", "LIB", "--name", "t"};
    args.insert(args.end(), bad.begin(), bad.end());
    const ToolRun refused = s.tool(args);
    EXPECT_EQ(refused.status, 2) << bad[1];
    EXPECT_NE(refused.err.find("--pick"), std::string::npos) << refused.err;
  }
}

TEST(ImportAnySize, TheReadmesTangoExampleWorksAsWritten) {
  Scratch s;
  s.put("Tango.gpl", tango_gpl());
  mkdir(s.path("pal").c_str(), 0755);
  // README: build/tinta-palette import Tango.gpl --into /tmp/pal/MYPALS --name "tango" --registers 0-15
  // --pick 16
  const ToolRun r = s.tool({"import", "Tango.gpl", "--into", "pal/MYPALS", "--name", "tango", "--registers",
                            "0-15", "--pick", "16"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "pal/MYPALS: record 1, \"TANGO\", registers 0 to 15\n");
  // rmdir removes only an empty directory, so the library goes first.
  unlink(s.path("pal/MYPALS").c_str());
  rmdir(s.path("pal").c_str());
}

// A library of one record naming `registers` with hues spread over them.
std::string library_naming(const std::vector<int>& registers) {
  std::string text = record_head("SPARSE");
  // Dividing by the count keeps hues below 1: three registers get 0, 1/3 and 2/3. The conversion
  // to double comes before the division, which would otherwise give 0 each time. Every record is
  // named SPARSE, which the folder export below relies on for a name clash.
  for (size_t i = 0; i < registers.size(); ++i)
    text += register_line(registers[i], Value{double(i) / registers.size(), 0.5, 0.75});
  return text + "end\r\n";
}

TEST(ImportAnySize, AJsonExportComesBackIntoItsOwnRegisters) {
  Scratch s;
  s.put("LIB", library_naming({3, 7, 9}));
  ASSERT_EQ(s.tool({"export", "LIB", "--record", "1", "--format", "json", "-o", "sparse.json"}).status, 0);
  const ToolRun r = s.tool({"import", "sparse.json", "--into", "NEW", "--name", "back"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "NEW: record 1, \"BACK\", registers 3, 7 and 9\n");
  // Comparing the maps checks register numbers and colours together; colours packed into registers
  // 1 to 3 would fail here.
  EXPECT_EQ(registers_of(s, "NEW", 1), registers_of(s, "LIB", 1));
  const std::string lib = s.get("NEW");
  EXPECT_NE(lib.find("\r\n   3  "), std::string::npos);
  EXPECT_EQ(lib.find("\r\n   1  "), std::string::npos) << "no other register is named";

  // Registers 0 and 15 come back too; a range that leaves one out refuses.
  s.put("EDGES", library_naming({0, 5, 15}));
  ASSERT_EQ(s.tool({"export", "EDGES", "--record", "1", "--format", "json", "-o", "edges.json"}).status, 0);
  const ToolRun edges = s.tool({"import", "edges.json", "--into", "NEW", "--name", "edges"});
  ASSERT_EQ(edges.status, 0) << edges.err;
  EXPECT_EQ(registers_of(s, "NEW", 2), registers_of(s, "EDGES", 1));
  // Both 0 and 15 lie outside 1-14; the message names register 0. The colours are not shifted to
  // fit, and the same file is accepted once the range is 0-15.
  const ToolRun narrow =
      s.tool({"import", "edges.json", "--into", "NEW", "--name", "edges", "--registers", "1-14"});
  EXPECT_EQ(narrow.status, 2);
  EXPECT_EQ(
      narrow.err,
      "tinta-palette: edges.json gives a colour to register 0, outside --registers 1-14; a colour stays in "
      "its register (leave out --registers to take them as the file gives them)\n");
  ASSERT_EQ(s.tool({"import", "edges.json", "--into", "NEW", "--name", "e", "--registers", "0-15"}).status,
            0);

  // A hand-made file gives a register twice, or to some colours only.
  s.put("twice.json",
        R"({"registers": [{"register": 2, "rgb8": [1, 2, 3]}, {"register": 2, "rgb8": [4, 5, 6]}]})");
  s.put("some.json", R"({"registers": [{"register": 2, "rgb8": [1, 2, 3]}, {"rgb8": [4, 5, 6]}]})");
  s.put("high.json", R"({"registers": [{"register": 16, "rgb8": [1, 2, 3]}]})");
  // Each file breaks one rule, and its message is searched for as a part of the error text.
  // Register 16 is the first number past the valid range.
  for (const auto& [file, message] :
       {std::pair<const char*, const char*>{"twice.json", "register 2 is given two colours"},
        {"some.json", "some colours name their register and some do not"},
        {"high.json", "not a register number from 0 to 15"}}) {
    const ToolRun refused = s.tool({"import", file, "--into", "NEW", "--name", "x"});
    EXPECT_EQ(refused.status, 2) << file;
    EXPECT_NE(refused.err.find(message), std::string::npos) << refused.err;
  }
}

TEST(ImportAnySize, TheWarningNamesTheFilesColourAndTheVgas) {
  Scratch s;
  // CC is 204 of 255 and becomes 50 of 63, which turns back into CA, 202. The file's colour and
  // the VGA's thus have different hex codes, and the warning gives both.
  s.put("gold.hex", "#FFCC00\n#102030\n");
  const ToolRun r = s.tool({"import", "gold.hex", "--into", "LIB", "--name", "gold"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Rgb6 got = shown_of(rgb8_of("ffcc00"));
  char wanted[200];
  std::snprintf(
      wanted, sizeof wanted,
      "tinta-palette: warning: colour 1 (#FFCC00 in the file, VGA 63,50,0 or #FFCA00) is out of reach of "
      "five-decimal values (");
  // rfind with position 0 tests for a prefix. The expected text stops at the open parenthesis, so
  // the reason that follows it is left unchecked.
  EXPECT_EQ(r.err.rfind(wanted, 0), 0u) << r.err;
  char tail[80];
  std::snprintf(tail, sizeof tail, "register 1 gets the nearest, VGA %d,%d,%d (#%02X%02X%02X)\n", got.r,
                got.g, got.b, to_rgb8(got).r, to_rgb8(got).g, to_rgb8(got).b);
  EXPECT_NE(r.err.find(tail), std::string::npos) << r.err;
  // One line in all, so the second colour, #102030, causes no warning.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
  // A colour the VGA holds exactly is named once.
  s.put("red.hex", "#FF0000\n");
  const ToolRun red = s.tool({"import", "red.hex", "--into", "LIB", "--name", "red"});
  // FF becomes 63 and comes back as FF, so the "or #..." part is left out.
  EXPECT_NE(red.err.find("(#FF0000 in the file, VGA 63,0,0) is out of reach"), std::string::npos) << red.err;
}

TEST(ImportAnySize, AnActsUnusedEntriesAndAPngsTransparencyAreSaid) {
  Scratch s;
  std::string act(768, '\0');
  // The table is 256 entries of three bytes, and 3 * i + 1 is the green byte of entry i. Twelve
  // entries get greens from 40 to 150, and the other 256 - 12 = 244 stay black, the count the note
  // reports.
  for (int i = 0; i < 12; ++i) act[3 * i + 1] = static_cast<char>(40 + 10 * i);  // then two blacks
  s.put("pal.act", act);
  const ToolRun r = s.tool({"import", "pal.act", "--into", "LIB", "--name", "act"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "LIB: record 1, \"ACT\", registers 1 to 12\n");
  EXPECT_EQ(
      r.err,
      "tinta-palette: note: pal.act: a colour table of 256 entries without a count of colours; the 244 "
      "black entries after colour 12 are taken as unused (--take 1-N takes the first N entries whatever "
      "they are)\n");
  // An explicit range overrides the guess about unused entries: black entries 13 and 14 are stored
  // as colours, and no note is printed. This import adds record 2 to the library made above.
  const ToolRun taken = s.tool({"import", "pal.act", "--into", "LIB", "--name", "act", "--take", "1-14"});
  ASSERT_EQ(taken.status, 0) << taken.err;
  EXPECT_EQ(taken.err, "");
  const auto got = registers_of(s, "LIB", 2);
  ASSERT_EQ(got.size(), 14u);
  EXPECT_EQ(got.at(14), (std::vector<int>{0, 0, 0}));
}

TEST(ExportToAFolder, TheFolderIsMadeWhenItsParentIsThere) {
  Scratch s;
  // Two records with the same name, so the second file needs the suffix -2 to keep from
  // overwriting the first.
  s.put("LIB", library_naming({1, 2}) + library_naming({4}));
  const ToolRun r = s.tool({"export", "LIB", "--format", "gpl", "-o", "palettes"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "palettes/SPARSE.gpl\npalettes/SPARSE-2.gpl\n");
  EXPECT_TRUE(support::exists(s.path("palettes/SPARSE-2.gpl")));
  // The folder now exists and the path ends in a slash; neither may make the export fail.
  const ToolRun again = s.tool({"export", "LIB", "--format", "gpl", "-o", "palettes/"});
  EXPECT_EQ(again.status, 0) << again.err;
  // Only the last folder of a path is made. Here its parent is absent as well, and the check below
  // confirms that not even the topmost folder was created.
  const ToolRun missing = s.tool({"export", "LIB", "--format", "gpl", "-o", "gimp/2.10/palettes"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err,
            "tinta-palette: cannot make the directory gimp/2.10/palettes for the palettes, because gimp/2.10 "
            "does not exist (GIMP makes its palette folder the first time it runs; start GIMP once, or make "
            "the folder yourself)\n");
  EXPECT_FALSE(support::exists(s.path("gimp")));
  std::filesystem::remove_all(s.path("palettes"));
}

}  // namespace
