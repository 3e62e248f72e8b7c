// The PC's font: console-data's code-page-437 font by default, other PSF 1
// and PSF 2 files of 8x16 glyphs on request, a clear message for anything
// else; and the editor's special characters drawn as their glyphs.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/font.h"
#include "pc/graph.h"
#include "pc/machine.h"
#include "tests/pc/graph_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The glyphs of the default font, as 256 x 16 bytes.
Bytes default_glyphs() {
  pc::Font font;
  std::string error;
  // This is EXPECT, not ASSERT, because a gtest ASSERT returns without a value and cannot be used
  // in a function that returns Bytes. A failed load is reported and the rows are still read.
  EXPECT_TRUE(font.load(pc::default_font_path, error)) << error;
  Bytes glyphs;
  // Rows go in glyph by glyph, so row y of glyph c lands at index c * 16 + y, the layout
  // expect_glyphs relies on.
  for (int c = 0; c < 256; ++c)
    for (int y = 0; y < 16; ++y) glyphs.push_back(font.row(static_cast<uint8_t>(c), y));
  return glyphs;
}

// A glyph set unlike any real font: every row says which glyph and row it is.
Bytes numbered_glyphs(int count) {
  Bytes glyphs;
  // The sum is cut to a byte: glyph 2, row 1 gives 6 + 17 + 1 = 24. Glyph c + 256 adds 768, a
  // multiple of 256, and so repeats glyph c. The first 256 glyphs are the same for a count of 256
  // or 512, so both sizes can be compared with one set.
  for (int c = 0; c < count; ++c)
    for (int y = 0; y < 16; ++y) glyphs.push_back(static_cast<uint8_t>(c * 3 + y * 17 + 1));
  return glyphs;
}

void put32(Bytes& b, uint32_t v) {
  // Low byte first, the order PSF 2 uses for its numbers: 0x0130 becomes 30 01 00 00.
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The height goes into the header only and the glyph bytes are taken as they come, so a case can
// declare 14 rows over 16-row data.
Bytes psf1(const Bytes& glyphs, uint8_t mode = 0, uint8_t height = 16) {
  Bytes b{0x36, 0x04, mode, height};
  b.insert(b.end(), glyphs.begin(), glyphs.end());
  return b;
}

Bytes psf2(const Bytes& glyphs, uint32_t count, uint32_t width = 8, uint32_t height = 16,
           uint32_t header_size = 32) {
  Bytes b{0x72, 0xB5, 0x4A, 0x86};
  put32(b, 0);            // version
  put32(b, header_size);  // header size
  put32(b, 0);            // flags
  put32(b, count);
  // Bytes per glyph, each row rounded up to whole bytes: 8x16 gives 16, while a width of 9 needs
  // two bytes a row and gives 32.
  put32(b, height * ((width + 7) / 8));
  put32(b, height);
  put32(b, width);
  // The magic and the seven numbers already fill 32 bytes. A header_size of 48 adds 16 zero bytes;
  // one of 8 is only a claim in the header and cuts off no field.
  b.resize(std::max<uint32_t>(header_size, 32), 0);
  b.insert(b.end(), glyphs.begin(), glyphs.end());
  return b;
}

class FontFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process ID in the name keeps test processes that run at the same time out of each
    // other's files.
    dir_ = std::filesystem::temp_directory_path() / ("font_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // With an error_code, remove_all does not throw, so a failed clean-up cannot fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::string write(const std::string& name, const Bytes& bytes, bool gzip = false) {
    std::string path = (dir_ / name).string();
    if (gzip) {
      gzFile f = gzopen(path.c_str(), "wb");
      gzwrite(f, bytes.data(), static_cast<unsigned>(bytes.size()));
      gzclose(f);
    } else {
      // The stream is a temporary that closes at the end of this statement, so the bytes are
      // flushed before the caller gets the path to load.
      std::ofstream(path, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    return path;
  }
  std::filesystem::path dir_;
};

// The ASSERT leaves only this helper, at the first wrong row; the calling test goes on. `glyphs`
// must hold at least 256 * 16 bytes.
void expect_glyphs(const pc::Font& font, const Bytes& glyphs) {
  for (int c = 0; c < 256; ++c)
    for (int y = 0; y < 16; ++y)
      ASSERT_EQ(font.row(static_cast<uint8_t>(c), y), glyphs[size_t(c) * 16 + y]) << c << " row " << y;
}

TEST_F(FontFiles, ReadsPsf1AndPsf2PlainOrCompressed) {
  const Bytes glyphs = numbered_glyphs(256);
  Bytes with_table = glyphs;
  with_table.insert(with_table.end(), {0x41, 0x00, 0xFF, 0xFF});  // a Unicode table follows
  // All of these must load as the same 256 glyphs. Bytes after the glyphs and a second set of 256
  // must not disturb the first, and the 48-byte header shows that glyphs are found by the size the
  // header gives, not at a fixed offset of 32.
  struct Case {
    const char* name;
    Bytes file;
    bool gzip;
  } cases[] = {
      {"plain1.psf", psf1(glyphs), false},
      {"packed1.psf.gz", psf1(glyphs), true},
      {"table1.psf", psf1(with_table, 2), false},
      {"glyphs512.psf", psf1(numbered_glyphs(512), 1), false},
      {"plain2.psf", psf2(glyphs, 256), false},
      {"packed2.psf.gz", psf2(numbered_glyphs(512), 512), true},
      {"wide_header2.psf", psf2(glyphs, 256, 8, 16, 48), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pc::Font font;
    // Starts non-empty so that the check below proves a successful load clears an old message.
    std::string error = "stale";
    ASSERT_TRUE(font.load(write(c.name, c.file, c.gzip), error)) << error;
    EXPECT_TRUE(error.empty());
    EXPECT_TRUE(font.loaded());
    expect_glyphs(font, glyphs);
  }
}

TEST_F(FontFiles, RefusesWhatIsNotAn8x16FontOf256Glyphs) {
  const Bytes glyphs = numbered_glyphs(256);
  // One byte short of the 4 + 4096 that the header calls for.
  Bytes truncated = psf1(glyphs);
  truncated.pop_back();
  // `says` is the part of the message that tells the reasons apart. few2.psf is complete by its
  // own header, so only its glyph count can get it refused.
  struct Case {
    const char* name;
    Bytes file;
    const char* says;
  } cases[] = {
      {"empty.psf", {}, "not a PSF font"},
      {"text.psf", {'h', 'e', 'l', 'l', 'o'}, "not a PSF font"},
      {"short1.psf", truncated, "not a complete"},
      {"tall1.psf", psf1(numbered_glyphs(256), 0, 14), "8x16"},
      {"wide2.psf", psf2(glyphs, 256, 9, 16), "8x16"},
      {"low2.psf", psf2(glyphs, 256, 8, 8), "8x16"},
      {"few2.psf", psf2(numbered_glyphs(128), 128), "256 glyphs"},
      {"header2.psf", psf2(glyphs, 256, 8, 16, 8), "not a complete"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pc::Font font;
    std::string error;
    const std::string path = write(c.name, c.file);
    EXPECT_FALSE(font.load(path, error));
    EXPECT_FALSE(font.loaded());
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_NE(error.find("console-data"), std::string::npos) << error;
  }
}

TEST_F(FontFiles, AMissingFileNamesThePackageAndTheOption) {
  pc::Font font;
  std::string error;
  const std::string path = (dir_ / "nowhere.psf.gz").string();
  EXPECT_FALSE(font.load(path, error));
  EXPECT_EQ(error, "cannot read the font " + path +
                       " (install the Debian package console-data, or give --font FILE)");
}

TEST_F(FontFiles, AFailedLoadKeepsTheFontThatWasThere) {
  pc::Font font;
  std::string error;
  const Bytes glyphs = numbered_glyphs(256);
  ASSERT_TRUE(font.load(write("good.psf", psf1(glyphs)), error));
  // Loads into the same object, so a loader that cleared the old glyphs before checking the new
  // file would fail below.
  EXPECT_FALSE(font.load(write("bad.psf", {1, 2, 3}), error));
  EXPECT_TRUE(font.loaded());
  expect_glyphs(font, glyphs);
}

TEST_F(FontFiles, TheMachineTakesTheFontOptionAndReportsABadOne) {
  const Bytes glyphs = numbered_glyphs(256);
  pc::MachineOptions options;
  options.font_path = write("other.psf", psf2(glyphs, 256));
  pc::machine().reset(options);
  EXPECT_TRUE(pc::machine().font_error().empty());
  expect_glyphs(pc::machine().font, glyphs);

  options.font_path = (dir_ / "missing.psf").string();
  pc::machine().reset(options);
  EXPECT_NE(pc::machine().font_error().find(options.font_path), std::string::npos);

  // Back to the default for the tests that follow.
  pc::machine().reset();
  EXPECT_TRUE(pc::machine().font_error().empty());
  expect_glyphs(pc::machine().font, default_glyphs());
}

// The width of a glyph row's ink, and whether the ink is one unbroken run.
int ink_width(uint8_t row) {
  // Without this return the loops below would look for a set bit that is not there and never end.
  // Gaps inside the ink count as width: 0x3C gives 4, and 0x81 gives 8.
  if (!row) return 0;
  int first = 0, last = 7;
  while (!(row & (0x80 >> first))) ++first;
  while (!(row & (0x80 >> last))) --last;
  return last - first + 1;
}

// An arrow pointing up: a narrow point above a wider head, then a shaft
// narrower than the head that goes on for a few rows.
bool looks_like_up_arrow(const std::vector<uint8_t>& rows) {
  int top = 0;
  while (top < 16 && !rows[top]) ++top;
  if (top == 16) return false;
  // Takes the first of equally wide rows, and looks no further than the first blank row.
  int widest = top;
  for (int y = top; y < 16 && rows[y]; ++y)
    if (ink_width(rows[y]) > ink_width(rows[widest])) widest = y;
  // If the top row is already the widest, there is no point above a head, as in an arrow upside
  // down.
  if (widest == top || ink_width(rows[top]) > 2) return false;
  int shaft = 0;
  for (int y = widest + 1; y < 16 && rows[y]; ++y) {
    // A shaft row is at most two pixels wide and has no ink outside the columns of the widest row.
    if (ink_width(rows[y]) > 2 || (rows[y] & ~rows[widest])) return false;
    ++shaft;
  }
  return shaft >= 3;
}

using FontGlyphs = graph_test::Mode18;

TEST_F(FontGlyphs, TheEditorsSpecialCharactersShowTheirGlyphs) {
  gr_settextcolor(15);
  gr_settextposition(4, 10);
  gr_outtext("\x11\xD9\x18\x19");
  const pc::Font& font = pc::machine().font;
  std::vector<std::vector<uint8_t>> drawn(4);
  for (int i = 0; i < 4; ++i) {
    const uint8_t c = static_cast<uint8_t>("\x11\xD9\x18\x19"[i]);
    // Text positions count from 1, so row 4, column 10 starts at pixel row 48 and byte column 9:
    // offset 48 * 80 + 9 = 3849 for the first character.
    for (int y = 0; y < 16; ++y) {
      // Plane 0 holds the ink of colour 15.
      const uint8_t row = pc::machine().vga.plane_byte(0, static_cast<uint16_t>((3 * 16 + y) * 80 + 9 + i));
      EXPECT_EQ(row, font.row(c, y)) << "character " << int(c) << " row " << y;
      drawn[i].push_back(row);
    }
  }
  EXPECT_TRUE(looks_like_up_arrow(drawn[2]));
  // Read from the bottom row up, a down arrow must pass as an up arrow. The two checks after it
  // make sure the test shape does tell the directions apart.
  EXPECT_TRUE(looks_like_up_arrow({drawn[3].rbegin(), drawn[3].rend()}));
  EXPECT_FALSE(looks_like_up_arrow(drawn[3]));
  EXPECT_FALSE(looks_like_up_arrow({drawn[2].rbegin(), drawn[2].rend()}));
  // 0x11 points left: its widest row reaches further left than its others.
  int widest = 0;
  for (int y = 0; y < 16; ++y)
    if (ink_width(drawn[0][y]) > ink_width(drawn[0][widest])) widest = y;
  // 0xC0 covers the two leftmost pixels of the cell.
  EXPECT_TRUE(drawn[0][widest] & 0xC0);
  EXPECT_NE(drawn[1][0], 0);  // 0xD9 is a corner line that starts at the top of its cell
  EXPECT_EQ(drawn[1][15], 0);
}

}  // namespace
