// The walking of library files in memory: the structure check that guards
// the commands, the record scan and skip, and the line cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files_fixture.h"
#include "palfile/library.h"
#include "palfile/messages.h"
#include "palfile/register_line.h"
#include "pc/dos_memory.h"
#include "pc/machine.h"

namespace {

// Builds a register line as it stands in memory, ending in LF alone where the fixture's lines on
// disk end in CR LF. That makes 45 columns and the LF, 46 characters in all, the count the writing
// test expects back.
std::string register_line(int r, double h, double l, double s) {
  char line[80];
  std::snprintf(line, sizeof line, "  %2d         %7.5f      %7.5f     %7.5f\n", r, h, l, s);
  return line;
}

std::string record(const std::string& name, int registers = 14, const std::string& end = "end") {
  std::string text = "Palette descriptor: " + name + "\n";
  text += " Register      Hue        Bright        Sat\n";
  text += std::string(44, '=') + "\n";
  for (int r = 1; r <= registers; ++r) text += register_line(r, r / 20.0, 0.5, 0.25);
  return text + end + "\n";
}

// Puts `text` into library_text with its end-of-data byte.
void hold(const std::string& text) {
  // The library is global and outlives a test, so the text held before is released before its
  // pointer is overwritten.
  free_library();
  // The extra byte is for the end-of-data mark, which is not counted in library_length.
  library_text = static_cast<unsigned char*>(dos_malloc(text.size() + 1));
  std::copy(text.begin(), text.end(), library_text);
  library_text[text.size()] = end_of_data;
  library_length = static_cast<int32_t>(text.size());
  // The scan functions go on from wherever scan_pos stands, so a new text has to start at its
  // first byte.
  scan_pos = 0;
}

// A text with LF line ends, without an end-of-data byte, and the verdict the structure check must
// give on it.
struct StructureCase {
  const char* label;
  std::string text;
  bool well_formed;
};

TEST(LibraryCheck, RecordStructure) {
  const std::string header = " Register      Hue        Bright        Sat\n" + std::string(44, '=') + "\n";
  // Most refused texts break one rule only, so that a failure points to that rule. The two length
  // cases mark the limit: the 20 characters of "Palette descriptor: " and 59 more make a line of
  // 79, which passes, while 60 more make 80, which does not. A good record comes before them, so
  // the line tested is not the first of the text.
  const StructureCase cases[] = {
      {"one record as saved", record("WARM TONES"), true},
      {"three records", record("A") + record("B") + record("C"), true},
      {"a record without register lines", record("EMPTY", 0), true},
      {"no blank after the colon", "Palette descriptor:WARM\n" + header + "end\n", true},
      {"an empty descriptor", "Palette descriptor: \n" + header + "end\n", true},
      {"end lines that only begin with end", record("A", 2, "ending") + record("B", 2, "end   "), true},
      {"short register line", "Palette descriptor: A\n" + header + " 3  0.5 0.25 1\nend\n", true},
      {"registers 0 and 15, one twice",
       "Palette descriptor: A\n" + header + register_line(0, 0, 0, 0) + register_line(15, 1, 1, 1) +
           register_line(15, 0.5, 0.5, 0.5) + "end\n",
       true},
      {"header and rule lines hold anything", "Palette descriptor: A\nx\n\nend\n", true},
      {"empty file", "", false},
      {"first line in lower case", "palette descriptor: A\n" + header + "end\n", false},
      {"first line too short", "Palette descript\n" + header + "end\n", false},
      {"no end line", "Palette descriptor: A\n" + header + register_line(1, 0, 0, 0), false},
      {"only a descriptor line", "Palette descriptor: A\n", false},
      {"descriptor and header only", "Palette descriptor: A\n" + header.substr(0, 44), false},
      {"second descriptor line shorter than 20", record("A") + "Palette descriptor\n" + header + "end\n",
       false},
      {"register line that does not parse", "Palette descriptor: A\n" + header + "  x   0.1 0.2 0.3\nend\n",
       false},
      {"register line with two values", "Palette descriptor: A\n" + header + "   1   0.1 0.2\nend\n", false},
      {"register line of four characters", "Palette descriptor: A\n" + header + "   1\nend\n", false},
      {"register 16", "Palette descriptor: A\n" + header + register_line(16, 0, 0, 0) + "end\n", false},
      {"register -1", "Palette descriptor: A\n" + header + "  -1   0.1 0.2 0.3\nend\n", false},
      {"a value that is not a number", "Palette descriptor: A\n" + header + "   1   nan 0.2 0.3\nend\n",
       false},
      {"an infinite value", "Palette descriptor: A\n" + header + "   1   0.1 inf 0.3\nend\n", false},
      {"a hexadecimal value", "Palette descriptor: A\n" + header + "   1   0x0.8p0 0.2 0.3\nend\n", false},
      {"a negative zero", "Palette descriptor: A\n" + header + "   1   -0.0 0.2 0.3\nend\n", true},
      {"a line of 80 characters",
       record("A") + "Palette descriptor: " + std::string(60, 'L') + "\n" + header + "end\n", false},
      {"a line of 79 characters",
       record("A") + "Palette descriptor: " + std::string(59, 'L') + "\n" + header + "end\n", true},
      {"a blank line after the last end", record("A") + "\n", false},
      {"an unfinished record after the last", record("A") + "Palette descriptor: B\n", false},
      {"last line without its LF", record("A").substr(0, record("A").size() - 1), false},
      {"an end-of-data byte inside", record("A") + "\xff" + record("B"), false},
  };
  for (const StructureCase& c : cases) {
    SCOPED_TRACE(c.label);
    // The check gets its length explicitly, so a 0xFF inside the text is seen as a fault and does
    // not end the text early.
    EXPECT_EQ(library_well_formed(reinterpret_cast<const unsigned char*>(c.text.data()), c.text.size()),
              c.well_formed);
  }
}

// With a reporter the check names every fault and the line it is on, and
// agrees with the check that stops at the first.
TEST(LibraryCheck, EveryFaultWithItsLine) {
  const std::string header = " Register      Hue        Bright        Sat\n" + std::string(44, '=') + "\n";
  struct Fault {
    int32_t line;
    std::string text;  // a part of the description
  };
  const struct {
    const char* label;
    std::string text;
    std::vector<Fault> faults;
  } cases[] = {
      {"a good file", record("A") + record("B"), {}},
      {"empty", "", {{1, "empty"}}},
      {"first line", "palette descriptor: A\n" + header + "end\n", {{1, "first line"}}},
      {"two bad register lines and a long one",
       "Palette descriptor: A\n" + header + "  x   0.1 0.2 0.3\n" + register_line(1, 0, 0, 0) +
           "  16   0.1 0.2 0.3\n" + "   2   0.1 0.2 0.3" + std::string(70, ' ') + "\n" +
           "   3   0.1 0x1p0 0.3\nend\n",
       {{4, "no register number"}, {6, "register 16"}, {7, "88 characters"}, {8, "saturation is not"}}},
      {"a short descriptor in the second record",
       record("A") + "Palette descr\n" + header + "end\n",
       {{19, "shorter"}}},
      {"no end line",
       record("A") + "Palette descriptor: B\n" + header + register_line(1, 0, 0, 0),
       {{23, "begins on line 19 has no end line"}}},
      {"no line end at the end",
       record("A").substr(0, record("A").size() - 1),
       {{18, "no line end"}, {18, "begins on line 1 has no end line"}}},
      {"a value too large",
       "Palette descriptor: A\n" + header + "   1   0.1 0.2 1e39\nend\n",
       {{4, "saturation is too large"}}},
      {"an end-of-data byte", record("A") + "Palette \xff descriptor: B\n", {{19, "0xFF"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<Fault> got;
    LibraryCheck check;
    // The lambda captures nothing and finds the vector through the context pointer. Each
    // description is copied into a std::string, so the text passed in need not outlive the call.
    check.report = [](void* context, int32_t line, const char* what) {
      static_cast<std::vector<Fault>*>(context)->push_back({line, what});
    };
    // Both the reporter and its context must be set before the first character is fed, since a
    // fault may be reported from within feed.
    check.report_context = &got;
    // Taking the characters as unsigned keeps the byte 0xFF at 255, where a signed char would hold
    // -1.
    for (unsigned char ch : c.text) check.feed(ch);
    // Some faults show only when the text is over. The empty text never reaches feed at all, so
    // its report has to come from here.
    check.finish();
    // Stops the test on a different count, because the loop below uses one index for both lists.
    ASSERT_EQ(got.size(), c.faults.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].line, c.faults[i].line) << got[i].text;
      EXPECT_NE(got[i].text.find(c.faults[i].text), std::string::npos) << got[i].text;
    }
    EXPECT_EQ(check.well_formed(), c.faults.empty());
    EXPECT_EQ(library_well_formed(reinterpret_cast<const unsigned char*>(c.text.data()), c.text.size()),
              c.faults.empty());
  }
}

// Characters fed in pieces of any size give the check the same state and
// the same faults as fed one at a time, with and without a reporter.
TEST(LibraryCheck, FedInPiecesAsOneAtATime) {
  const std::string header = " Register      Hue        Bright        Sat\n" + std::string(44, '=') + "\n";
  // The texts put line ends, over-long lines and a 0xFF at various places relative to the piece
  // boundaries, with lines of exactly 79 and 80 characters among them. The empty text is never
  // fed, so for it only finish runs.
  const std::string texts[] = {
      record("A") + record("B"),
      "Palette descriptor: A\n" + header + std::string(200, 'x') + "\n" + register_line(1, 0, 0, 0) + "end\n",
      record("A") + "Palette \xff descriptor: B\n" + record("C"),
      record("A") + std::string(79, 'y') + "\n" + std::string(80, 'z') + "\nend\n",
      "no newline at all" + std::string(100, 'q'),
      "",
  };
  // Joins the fields of the check and the collected reports into one string, so a single
  // comparison covers them all and a failure prints both sides. Of the line buffer only the
  // characters in use are taken, at most 79, since length can be greater than that for an
  // over-long line.
  auto state_of = [](const LibraryCheck& c, const std::string& faults) {
    return std::to_string(c.stage) + "/" + std::to_string(c.records) + "/" + std::to_string(c.faulty) + "/" +
           std::to_string(c.stopped) + "/" + std::to_string(c.length) + "/" + std::to_string(c.line_number) +
           "/" + std::string(c.line, static_cast<size_t>(std::min(c.length, 79))) + "/" + faults;
  };
  for (const std::string& text : texts)
    for (bool reporting : {false, true})
      for (size_t piece : {size_t{1}, size_t{3}, size_t{64}, size_t{100000}}) {
        SCOPED_TRACE(text.substr(0, 30) + (reporting ? " reporting" : "") + " in pieces of " +
                     std::to_string(piece));
        // Each report is appended as line number, description and semicolon, so the comparison
        // also covers the order of the reports. Without a reporter both strings stay empty and
        // only the fields are compared.
        std::string by_char, by_piece;
        auto reporter = [](void* context, int32_t line, const char* what) {
          *static_cast<std::string*>(context) += std::to_string(line) + what + ";";
        };
        LibraryCheck one, many;
        if (reporting) {
          one.report = many.report = reporter;
          one.report_context = &by_char;
          many.report_context = &by_piece;
        }
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        for (size_t i = 0; i < text.size(); ++i) one.feed(bytes[i]);
        // The last piece is cut to what is left: the 117 characters without a newline go in as 64
        // and 53 for pieces of 64, and in one call for pieces of 100000.
        for (size_t i = 0; i < text.size(); i += piece)
          many.feed(bytes + i, std::min(piece, text.size() - i));
        one.finish();
        many.finish();
        EXPECT_EQ(state_of(many, by_piece), state_of(one, by_char));
        EXPECT_EQ(many.well_formed(), one.well_formed());
      }
}

// Blanks around a descriptor belong to the name and are kept. The names of 32 and 40 characters
// lie on and beyond the longest one that is stored.
TEST(LibraryScan, DescriptorsInFileOrder) {
  hold(record("WARM TONES") + record("  SPACED OUT  ") + record(std::string(32, 'M')) +
       record(std::string(40, 'L')));
  int16_t count = 0;
  scan_records(&count);
  // The count must be right before the names are read, as entries past it would not come from this
  // text.
  ASSERT_EQ(count, 4);
  EXPECT_STREQ(record_names[0], "WARM TONES");
  EXPECT_STREQ(record_names[1], "  SPACED OUT  ");
  EXPECT_STREQ(record_names[2], std::string(32, 'M').c_str());
  // A longer descriptor is shown by its first 32 characters.
  EXPECT_STREQ(record_names[3], std::string(32, 'L').c_str());
  // The scan leaves scan_pos on the end-of-data byte, so a caller that wants to walk the records
  // again must set it back to 0 first.
  EXPECT_EQ(library_text[scan_pos], end_of_data);
}

// The name is taken from the 21st character without a look at the one before it. "Palette
// descriptor:" has 19 characters, so the W stands where the blank should be and is lost, leaving
// "ARM". The structure check accepts such a line, so the scan has to cope with it.
TEST(LibraryScan, FirstRecordWithoutBlankAfterColon) {
  hold("Palette descriptor:WARM\nh\nr\nend\n" + record("B"));
  int16_t count = 0;
  scan_records(&count);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(record_names[0], "ARM");
  EXPECT_STREQ(record_names[1], "B");
}

// Both walks must agree on where a record ends. If one took "ending" as the end and the other did
// not, the number of a record in the list would no longer lead to that record by skipping.
TEST(LibraryScan, EndingEndsARecordWhileScanningAndSkipping) {
  const std::string first = record("ONE", 3, "ending");
  const std::string second = record("TWO", 2, "end of it");
  const std::string third = record("THREE", 1);
  hold(first + second + third);
  int16_t count = 0;
  scan_records(&count);
  ASSERT_EQ(count, 3);
  EXPECT_STREQ(record_names[2], "THREE");

  // The scan above has run to the end byte, and skip_record works from the current position.
  scan_pos = 0;
  skip_record();
  // One skip passes the whole record, its end line and LF included, and so lands on the first byte
  // of the next descriptor line.
  EXPECT_EQ(scan_pos, first.size());
  skip_record();
  EXPECT_EQ(scan_pos, first.size() + second.size());
  skip_record();
  EXPECT_EQ(library_text[scan_pos], end_of_data);
}

// Loading is stricter than scanning: only a line that is exactly "end" closes the register lines.
// "ending" or "end " is taken as one more register line, has no number at its start, and makes the
// answer false.
TEST(LibraryScan, LoadingStopsOnlyAtAnExactEnd) {
  const struct {
    const char* label;
    std::string text;
    bool loads;
  } cases[] = {
      {"exact end", record("A", 3), true},
      {"ending, then another record", record("A", 3, "ending") + record("B"), false},
      {"end and a blank, as the last record", record("A", 3, "end "), false},
      {"no register lines", record("A", 0), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    hold(c.text);
    scan_pos = 0;
    // Moves past the descriptor, header and rule, so that the look ahead begins at the first
    // register line, or at the end line if there are none.
    skip_record_head();
    uint16_t at = scan_pos;
    EXPECT_EQ(load_lines_well_formed(), c.loads);
    // The look ahead must put scan_pos back, whether it succeeds or not, since the lines it has
    // tried are still to be read from there.
    EXPECT_EQ(scan_pos, at);
  }
}

TEST(LibraryScan, NextLineIsBoundedAndStopsAtTheEnd) {
  hold(std::string(200, 'x') + "\nlast");
  char line[80];
  // With the buffer full of z, the length of 79 below can come out only if next_line writes the
  // closing zero itself.
  std::memset(line, 'z', sizeof line);
  EXPECT_EQ(next_line(line), 0);
  EXPECT_EQ(std::strlen(line), 79u);
  // The characters that do not fit are skipped, not left for the next call: 200 and the LF put the
  // cursor at 201.
  EXPECT_EQ(scan_pos, 201);
  // Running into the end byte gives -1, yet the characters before it are still delivered, so a
  // caller must not take -1 to mean an empty line.
  EXPECT_EQ(next_line(line), -1);
  EXPECT_STREQ(line, "last");
  EXPECT_EQ(library_text[scan_pos], end_of_data);
  EXPECT_EQ(next_line(line), -1);  // stays on the end byte
}

TEST(LibraryScan, RegisterLinesReadAsTheLoadReadsThem) {
  // The number and the values are read separately, and can overlap. In "12345 0.1 0.2 0.3" the
  // number is 12, the first value is the 5 in the fifth column, and the 0.3 is never reached. With
  // six blanks in front, the 0 of 0.1 serves as register 0 and is read again as part of the hue.
  const struct {
    const char* line;
    int result;
    int16_t reg;
    float h, l, s;
  } cases[] = {
      {"   1         0.07146      0.50000     0.50000", 0, 1, 0.07146f, 0.5f, 0.5f},
      {" 3  0.5 0.25 1", 0, 3, 0.5f, 0.25f, 1.0f},
      {"  15   1.5 2 -1", 0, 15, 1.5f, 2.0f, -1.0f},  // ranges are the register routine's to check
      // At most two digits of number; the values start at the fifth character.
      {"12345 0.1 0.2 0.3", 0, 12, 5.0f, 0.1f, 0.2f},
      {"      0.1 0.2 0.3", 0, 0, 0.1f, 0.2f, 0.3f},
      {"  16   0.1 0.2 0.3", -1, 0, 0, 0, 0},
      {"   1", -1, 0, 0, 0, 0},
      {"   1   0.1 x 0.3", -1, 0, 0, 0, 0},
      // Numbers are decimal, as the DOS C library scans them.
      {"   1   1e-1 2.5E+0 .5", 0, 1, 0.1f, 2.5f, 0.5f},
      {"   1   5. +0.5 0.25", 0, 1, 5.0f, 0.5f, 0.25f},
      {"   1   0.1.2 0.3", 0, 1, 0.1f, 0.2f, 0.3f},  // each number ends where its form does
      {"   1   0.5 0.5 0.5 and the rest", 0, 1, 0.5f, 0.5f, 0.5f},
      {"   1   0.333333343267 1e-50 0.5", 0, 1, 0.333333343f, 0.0f, 0.5f},
      {"   1   0x0.8p0 0.5 0.5", -1, 0, 0, 0, 0},
      {"   1   0.5 0.5 0x1", 0, 1, 0.5f, 0.5f, 0.0f},  // the 0 of 0x1, as "%f" takes it
      {"   1   1e 0.5 0.5", -1, 0, 0, 0, 0},
      {"   1   inf 0.5 0.5", -1, 0, 0, 0, 0},
      {"   1   0.5 infinity 0.5", -1, 0, 0, 0, 0},
      {"   1   0.5 0.5 nan", -1, 0, 0, 0, 0},
      {"   1   0.5 0.5 1e39", -1, 0, 0, 0, 0},  // beyond a 32-bit float
      {"   1   - 0.5 0.5 0.5", -1, 0, 0, 0, 0},
      {"   1   0.5\xff"
       "0.5 0.5",
       -1, 0, 0, 0, 0},
      {"   1   \x80 0.5 0.5", -1, 0, 0, 0, 0},
      // A negative zero reads as zero, so a save writes 0.00000.
      {"   1   -0.0 -0 -0.00000e3", 0, 1, 0.0f, 0.0f, 0.0f},
      {"   1   -1e-50 0.5 0.5", 0, 1, 0.0f, 0.5f, 0.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // No accepted case expects -9, so a result that the parser failed to set shows up as a
    // mismatch.
    int16_t r = -9;
    float h = -9, l = -9, s = -9;
    ASSERT_EQ(parse_register_line(c.line, &r, &h, &l, &s), c.result);
    // After a refusal the test makes no claim about what the four results hold.
    if (c.result == 0) {
      EXPECT_EQ(r, c.reg);
      // The float nearest to the text, sign of zero included.
      EXPECT_EQ(h, c.h);
      EXPECT_EQ(l, c.l);
      EXPECT_EQ(s, c.s);
      // Zero and negative zero compare equal, so the sign has to be tested on its own.
      EXPECT_EQ(std::signbit(h), std::signbit(c.h));
      EXPECT_EQ(std::signbit(l), std::signbit(c.l));
      EXPECT_EQ(std::signbit(s), std::signbit(c.s));
    }
  }
}

// The register number is read as the DOS C library's "%2d" reads it:
// every start of a line against sscanf itself.
TEST(LibraryScan, RegisterNumbersReadAsScanfReadsThem) {
  // Blanks in front do not count towards the width of two: " -12" gives -1, and "123" gives 12. A
  // sign does count, and must have a digit right after it, so "- 1" gives no number.
  const char* starts[] = {"   1",
                          "  15",
                          " 07",
                          "12",
                          "123",
                          "-1",
                          "+7",
                          "- 1",
                          "-",
                          "+",
                          "",
                          "  ",
                          "x1",
                          "\t9",
                          "\v3",
                          " -12",
                          "1-",
                          "0",
                          "00",
                          "+0",
                          "-0",
                          "9x",
                          "\xff"
                          "1"};
  for (const char* start : starts) {
    SCOPED_TRACE(start);
    // The values begin at the fifth character whatever the number took.
    std::string line = std::string(start) + "    ";
    // Fills the start up to four columns, so that the values follow in the fifth: "-1" becomes
    // "-1", two blanks and the values. An empty start becomes four blanks, and the number is then
    // the 0 of the first 0.5.
    line = line.substr(0, std::max<size_t>(4, std::strlen(start))) + " 0.5 0.5 0.5";
    int scanned = 0;
    const bool by_scanf = std::sscanf(line.c_str(), "%2d", &scanned) == 1;
    char reason[80];
    const char* fault = register_line_fault(line.c_str(), reason);
    if (!by_scanf) {
      ASSERT_NE(fault, nullptr);
      EXPECT_STREQ(fault, "no register number at its start");
      continue;
    }
    int16_t r = -9;
    float h, l, s;
    // Scanning a number is not enough for the parser, which takes only 0 to 15. The -1 from "-1"
    // is read by sscanf but must be refused.
    const bool in_range = scanned >= 0 && scanned <= 15;
    EXPECT_EQ(parse_register_line(line.c_str(), &r, &h, &l, &s) == 0, in_range) << line;
    if (in_range) {
      EXPECT_EQ(r, scanned);
    }
  }
}

// Decimal numbers give the float the host's conversion gives for the same
// characters: every value the save writes (0.00000 to 9.99999), and random
// ones of one to nine digits, a point anywhere, either sign, an exponent.
TEST(LibraryScan, DecimalsReadAsTheConversionReadsThem) {
  char text[40];
  // Compares the shared text buffer's reading with strtof. A failed ASSERT leaves only this
  // lambda, so the loops below carry on with the next number.
  auto check = [&] {
    float mine = -7.0f;
    ASSERT_GT(read_decimal(text, &mine), 0) << text;
    float want = std::strtof(text, nullptr);
    // This looks idle but turns negative zero into zero, as the two compare equal. The reader
    // drops that sign where strtof keeps it, for instance in "-0.00", and the sign test below
    // would fail without it.
    if (want == 0.0f) want = 0.0f;
    ASSERT_EQ(mine, want) << text;
    ASSERT_EQ(std::signbit(mine), std::signbit(want)) << text;
  };
  for (int i = 0; i < 1000000; ++i) {
    // The whole part and the five decimals come from one integer, without rounding: 123456 gives
    // "1.23456", and the last value is "9.99999".
    std::snprintf(text, sizeof text, "%d.%05d", i / 100000, i % 100000);
    check();
  }
  // A fixed seed produces the same numbers on every run, so a failure can be repeated. The
  // unsigned arithmetic wraps at 32 bits by definition.
  uint32_t seed = 99;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (int i = 0; i < 200000; ++i) {
    // The point may have any place from 0, before the first digit as in ".5", up to digits, which
    // the loop below never reaches.
    const int digits = 1 + static_cast<int>(next() % 9), point = static_cast<int>(next() % (digits + 1));
    std::string t = next() % 4 == 0 ? "-" : (next() % 4 == 0 ? "+" : "");
    for (int d = 0; d < digits; ++d) {
      if (d == point) t += '.';
      t += static_cast<char>('0' + next() % 10);
    }
    // When the loop has placed no point, about half of the numbers get one at the end, so both
    // "5." and "5" occur.
    if (point == digits && next() % 2) t += '.';
    // Exponents run from -10 to 9. With at most nine digits the values other than zero stay
    // between 1e-19 and 1e18, well inside the range of a normal float.
    if (next() % 8 == 0) t += "e" + std::to_string(static_cast<int>(next() % 20) - 10);
    std::snprintf(text, sizeof text, "%s", t.c_str());
    check();
  }
}

TEST(LibraryScan, RegisterLinesWrittenInTheFormatsColumns) {
  // Values are rounded to five decimals, not cut: 0.999996 is written as 1.00000 and keeps its
  // seven columns. Negative zeros must lose their sign on writing, or an extra character would
  // shift the columns.
  const struct {
    const char* label;
    int16_t reg;
    RegisterHls value;
    const char* line;
  } cases[] = {
      {"a default register", 2, {0.0714615f, 0.5f, 0.5f}, "   2         0.07146      0.50000     0.50000\n"},
      {"two digits and full values",
       14,
       {1.0f, 1.0f, 0.999996f},
       "  14         1.00000      1.00000     1.00000\n"},
      {"negative zeros", 3, {-0.0f, -0.0f, -0.0f}, "   3         0.00000      0.00000     0.00000\n"},
      {"register 0", 0, {0.5f, 0.0f, 0.25f}, "   0         0.50000      0.00000     0.25000\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    char buffer[128] = {};
    FILE* out = fmemopen(buffer, sizeof buffer, "w");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(write_register_line(out, c.reg, c.value), 46);
    // The stream is buffered, so the characters are sure to be in the buffer only after the close;
    // the comparison must come after it.
    std::fclose(out);
    EXPECT_STREQ(buffer, c.line);
    // What is written reads back as the five-decimal values.
    int16_t r;
    RegisterHls back;
    ASSERT_EQ(parse_register_line(buffer, &r, &back.hue, &back.lightness, &back.saturation), 0);
    EXPECT_EQ(r, c.reg);
    EXPECT_FALSE(std::signbit(back.hue) || std::signbit(back.lightness) || std::signbit(back.saturation));
  }
}

TEST(LibraryScan, CapacityHoldsTheSmallestRecordsOfTheLargestFile) {
  // Counts 20 characters and an LF for the descriptor line, one LF each for an empty header and
  // rule, and 4 for the end line, 27 in all. A shorter descriptor line would fail the structure
  // check.
  const std::string smallest = "Palette descriptor: \n\n\nend\n";
  ASSERT_EQ(static_cast<int>(smallest.size()), smallest_record);
  std::string text;
  while (text.size() + smallest.size() <= static_cast<size_t>(library_limit)) text += smallest;
  hold(text);
  ASSERT_TRUE(library_well_formed(library_text, text.size()));
  int16_t count = 0;
  scan_records(&count);
  EXPECT_EQ(count, static_cast<int16_t>(text.size() / smallest.size()));
  // Ties three constants together: if library_limit is raised or the smallest record shrinks,
  // record_capacity must grow with it, or a valid file could hold more records than there is room
  // for.
  EXPECT_LE(count, record_capacity);
  free_library();
}

// The one reading of a whole library file that both commands use: which
// message refuses which file, and that a refusal leaves nothing open or held.
TEST(LibraryRead, RefusalsAndWhatIsHeld) {
  const std::string good = palfile_test::record("GOOD", palfile_test::sample_palette(1));
  const std::string big = palfile_test::library_of_size(65536);
  // A refusal of 0 means that the file is accepted. The long file with a wrong first line breaks
  // two rules at once, and its expected message fixes which is tested first. The sizes 65535 and
  // 65536 count bytes on disk, CRs included.
  const struct {
    const char* label;
    const char* contents;  // nullptr: no such file
    std::string text;
    int16_t refusal;
  } cases[] = {
      {"no such file", nullptr, "", message::file_missing},
      {"first line is no descriptor line", "x", "hello\r\n" + good, message::not_palette_file},
      {"first line tested before the size", "x", "hello\r\n" + big, message::not_palette_file},
      {"64 KiB", "x", big, message::file_too_large},
      {"one byte less than 64 KiB", "x", palfile_test::library_of_size(65535), 0},
      {"records broken", "x", good + "trailing\r\n", message::not_palette_file},
      {"well formed", "x", good + good, 0},
      // DOS editors often end a text file with the end-of-file byte.
      {"ending in the end-of-file byte", "x", good + "\x1a", 0},
      {"anything after the end-of-file byte", "x",
       good + "\x1a"
              "trailing\r\n\xff",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    palfile_test::ScratchDrive drive;
    if (c.contents) drive.put("LIB", c.text);
    pc::MachineOptions options;
    options.drives['C'] = drive.dir;
    pc::machine().reset(options);
    // Text held from before would make the test for a null library_text after a refusal fail for
    // the wrong reason.
    free_library();
    EXPECT_EQ(read_library_file("LIB"), c.refusal);
    // The file must be closed after a successful read too, not only after a refusal.
    EXPECT_EQ(library_file, nullptr);
    if (c.refusal != 0) {
      EXPECT_EQ(library_text, nullptr);
      continue;
    }
    ASSERT_NE(library_text, nullptr);
    // The length is that of the file on disk, not of the text in memory. Two GOOD records take
    // 1560 bytes on disk, but without their 36 CRs the end byte stands at 1524, so library_length
    // must not be used to find the end of the text.
    EXPECT_EQ(library_length, static_cast<int32_t>(c.text.size()));
    // The characters as text mode gives them, then the end-of-data byte.
    std::string lf;
    // Repeats by hand what text mode does: every CR is dropped, and the end-of-file byte hides
    // itself and all that follows, even a 0xFF.
    for (char ch : c.text) {
      if (ch == '\x1a') break;
      if (ch != '\r') lf += ch;
    }
    EXPECT_EQ(std::memcmp(library_text, lf.data(), lf.size()), 0);
    EXPECT_EQ(library_text[lf.size()], end_of_data);
    EXPECT_EQ(scan_pos, 0);
    free_library();
  }
}

}  // namespace
