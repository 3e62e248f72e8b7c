// The load and save commands end to end: TINTA runs headless on real files
// with key scripts; the bytes on disk, the DAC writes, the tones and the
// files opened are checked.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>

#include "files_fixture.h"

using palfile_test::record;
using palfile_test::sample_palette;
using palfile_test::ScratchDrive;
using palfile_test::startup_palette;
using palfile_test::Value;

namespace {

const std::string rec_a = record("ALPHA", sample_palette(1));
const std::string rec_b = record("BRAVO", sample_palette(2));
const std::string rec_c = record("CHARLIE", sample_palette(3));

TEST(SavePalette, NewFileHoldsExactlyOneRecord) {
  ScratchDrive drive;
  // Then W again: the current name is still empty, so Enter ends the command.
  auto run = drive.run("wnew<Enter>my pal<Enter>w<Enter>q");
  EXPECT_EQ(run.status, 0);
  const std::string expected = record("MY PAL", startup_palette());
  EXPECT_EQ(drive.get("NEW"), expected);
  size_t lines = 0;
  for (size_t at = expected.find("\r\n"); at != std::string::npos; at = expected.find("\r\n", at + 2))
    ++lines;
  EXPECT_EQ(lines, 18u);
  EXPECT_EQ(palfile_test::entries(drive.dir), std::vector<std::string>{"NEW"});
  EXPECT_EQ(run.files(), std::vector<std::string>{"create NEW"});
}

TEST(SavePalette, ReplaceTheFile) {
  ScratchDrive drive;
  drive.put("PAL", rec_a + rec_b);
  auto run = drive.run("wpal<Enter>0solo<Enter>q");
  EXPECT_EQ(drive.get("PAL"), record("SOLO", startup_palette()));
  EXPECT_EQ(run.files(), (std::vector<std::string>{"open PAL", "replace PAL"}));
}

TEST(SavePalette, AppendKeepsTheRecordsBefore) {
  ScratchDrive drive;
  drive.put("PAL", rec_a + rec_b);
  drive.run("wpal<Enter>10third<Enter>q");
  EXPECT_EQ(drive.get("PAL"), rec_a + rec_b + record("THIRD", startup_palette()));
}

TEST(SavePalette, ReplaceTheSecondOfThreeKeepingItsName) {
  ScratchDrive drive;
  drive.put("PAL", rec_a + rec_b + rec_c);
  drive.run("wpal<Enter>11<Down><Enter><Enter>q");
  EXPECT_EQ(drive.get("PAL"), rec_a + record("BRAVO", startup_palette()) + rec_c);
}

// A file joined as copy /a joins files holds an end-of-file byte 0x1A: a
// text read, the record list's included, stops there. Replacing a record
// keeps every byte from there on as it was.
TEST(SavePalette, ReplacingARecordKeepsWhatFollowsAnEndOfFileByte) {
  const struct {
    const char* label;
    std::string tail;
  } cases[] = {
      {"a record joined behind", "\x1A" + rec_c},
      {"the end-of-file byte alone", "\x1A"},
      {"bytes no text holds", std::string("\x1A\x1A\nlone\nLF\r\x00\xFF\x80\r\r\n", 17) + "end\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScratchDrive drive;
    drive.put("PAL", rec_a + rec_b + c.tail);
    // The list shows two records: Down twice stays on the second (a third
    // record listed would be the one replaced).
    auto run = drive.run("wpal<Enter>11<Down><Down><Enter><Enter>q");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(drive.get("PAL"), rec_a + record("BRAVO", startup_palette()) + c.tail);
  }
}

TEST(SavePalette, ReplaceARecordUnderANewName) {
  ScratchDrive drive;
  // A descriptor longer than the list shows is kept whole on Enter.
  const std::string long_name = record(std::string(40, 'L'), sample_palette(4));
  drive.put("PAL", rec_a + long_name);
  drive.run("wpal<Enter>11<Down><Enter><Enter>wpal<Enter>11<Enter>renamed<Enter>q");
  EXPECT_EQ(drive.get("PAL"),
            record("RENAMED", startup_palette()) + record(std::string(40, 'L'), startup_palette()));
}

TEST(SavePalette, WrongKeysAtTheQuestionsBeep) {
  ScratchDrive drive;
  drive.put("PAL", rec_a);
  // W, P, A, L, Enter, then 7 and x at the first question, y at the second.
  auto run = drive.run("wpal<Enter>71xy0tail<Enter>q");
  auto tones = run.tones_after_keys();
  ASSERT_GE(tones.size(), 9u);
  EXPECT_EQ(tones[5], 2);  // 7 refused
  EXPECT_EQ(tones[6], 1);  // 1: the second question
  EXPECT_EQ(tones[7], 2);  // x refused
  EXPECT_EQ(tones[8], 2);  // y refused
  EXPECT_EQ(drive.get("PAL"), rec_a + record("TAIL", startup_palette()));
}

TEST(SavePalette, DescriptorRules) {
  ScratchDrive drive;
  // Esc on the descriptor of a new record beeps and asks again; a line feed
  // in a descriptor is refused with message 4, and so is the end-of-file
  // byte Ctrl-Z, where every text read of the file would stop.
  auto run = drive.run("wnew<Enter><Esc><Enter>bad<code 10>x<Enter>kbad<code 26>x<Enter>kok<Enter>q");
  EXPECT_EQ(drive.get("NEW"), record("OK", startup_palette()));
  // The tone events after each key the program took, every key of the run
  // in order: a tone 1 is one event, a tone 2 two.
  const std::vector<int> tones = {
      1,           // W: the name prompt
      0, 0, 0,     // N E W typed
      1,           // Enter on the name: the descriptor prompt
      3,           // Esc: refusal, prompt again
      3,           // Enter on the empty field: the same
      0, 0, 0, 0,  // B A D and the line feed typed
      0,           // X typed
      2,           // Enter on BAD<LF>X: message 4
      1,           // any key (K): the prompt again
      0, 0, 0, 0,  // B A D and Ctrl-Z typed
      0,           // X typed
      2,           // Enter on BAD<Ctrl-Z>X: message 4
      1,           // any key (K): the prompt again
      0, 0,        // O K typed
      0,           // Enter: saved
      0,           // Q
  };
  EXPECT_EQ(run.tones_after_keys(), tones);
}

TEST(SavePalette, NameIsCutAtItsFirstBlank) {
  ScratchDrive drive;
  drive.run("wa b<Enter>x<Enter>q");
  EXPECT_EQ(palfile_test::entries(drive.dir), std::vector<std::string>{"A"});
  EXPECT_EQ(drive.get("A"), record("X", startup_palette()));
}

TEST(SavePalette, AppendLimit) {
  const struct {
    size_t size;
    bool appended;
  } cases[] = {{64000, true}, {64001, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    ScratchDrive drive;
    const std::string old = palfile_test::library_of_size(c.size);
    ASSERT_EQ(old.size(), c.size);
    drive.put("BIG", old);
    auto run = drive.run(c.appended ? "wbig<Enter>10more<Enter>q" : "wbig<Enter>10xq");
    auto tones = run.tones_after_keys();
    ASSERT_GE(tones.size(), 7u);
    if (c.appended) {
      EXPECT_EQ(drive.get("BIG"), old + record("MORE", startup_palette()));
      EXPECT_EQ(tones[6], 1);  // the descriptor prompt
    } else {
      EXPECT_EQ(drive.get("BIG"), old);
      EXPECT_EQ(tones[6], 2);  // message 6; the next key ends the command
    }
    EXPECT_EQ(palfile_test::entries(drive.dir), std::vector<std::string>{"BIG"});
  }
}

TEST(SavePalette, AfterSavingIntoAPaletteFileItsNameIsOffered) {
  ScratchDrive drive;
  drive.put("PAL", rec_a);
  // The second W takes the offered name with Enter.
  auto run = drive.run("wpal<Enter>0one<Enter>w<Enter>10two<Enter>q");
  EXPECT_EQ(drive.get("PAL"), record("ONE", startup_palette()) + record("TWO", startup_palette()));
}

// Values whose DAC colours are known, in a record that names its registers
// from 14 down to 1.
struct Known {
  int reg;
  Value value;
  int r, g, b;
};
const Known known[] = {
    {14, {0.0, 1.0, 1.0}, 0, 0, 63},   {13, {0.25, 1.0, 1.0}, 0, 63, 31}, {12, {0.5, 1.0, 1.0}, 62, 63, 0},
    {11, {0.75, 1.0, 1.0}, 62, 0, 31}, {10, {0.1, 1.0, 1.0}, 0, 37, 63},  {9, {0.9, 1.0, 1.0}, 37, 0, 62},
    {8, {1.0, 1.0, 1.0}, 0, 0, 62},    {7, {0.0, 1.0, 0.0}, 62, 63, 63},  {6, {0.0, 0.5, 0.0}, 31, 31, 31},
    {5, {0.0, 1.0, 0.5}, 31, 31, 63},  {4, {0.25, 0.5, 0.5}, 15, 31, 23}, {3, {0.6, 0.25, 0.8}, 15, 8, 3},
    {2, {0.3, 0.0, 0.7}, 0, 0, 0},     {1, {0.25, 1.0, 1.0}, 0, 63, 31},
};

std::string known_record() {
  std::string text = palfile_test::record_head("KNOWN");
  for (const Known& k : known) text += palfile_test::register_line(k.reg, k.value);
  return text + "end\r\n";
}

TEST(LoadPalette, SecondOfThreeProgramsEachRegisterOnceInFileOrder) {
  ScratchDrive drive;
  drive.put("PAL", rec_a + known_record() + rec_c);
  // Load the second record, then save it into a new file.
  auto run = drive.run("rpal<Enter><Down><Enter>wcopy<Enter>k<Enter>q");
  auto dac = run.dac_after_key(6);  // after the Enter that chose the record
  ASSERT_EQ(dac.size(), 14u);
  for (size_t i = 0; i < 14; ++i) {
    SCOPED_TRACE(known[i].reg);
    EXPECT_EQ(dac[i].reg, known[i].reg);
    EXPECT_EQ(dac[i].r, known[i].r);
    EXPECT_EQ(dac[i].g, known[i].g);
    EXPECT_EQ(dac[i].b, known[i].b);
  }
  std::vector<Value> ascending(14);
  for (const Known& k : known) ascending[k.reg - 1] = k.value;
  EXPECT_EQ(drive.get("COPY"), record("K", ascending));
}

TEST(LoadPalette, EndAndEndingRules) {
  ScratchDrive drive;
  const std::vector<Value> two = {{0.0, 1.0, 1.0}, {0.5, 1.0, 1.0}};
  const std::vector<Value> one = {{0.25, 1.0, 1.0}};
  drive.put("PAL",
            record("ONE", sample_palette(1), "ending") + record("TWO", two, "end") + record("THREE", one));
  // The second record loads: skipping stops at "ending". The first does not:
  // loading goes on past "ending" into lines that are no register lines, so
  // the file is refused with message 1. The list counts three records.
  auto run = drive.run("rpal<Enter><Down><Enter>r<Enter><Enter>x<Esc><Down><Down><Enter>q");
  EXPECT_EQ(run.status, 0);
  auto loaded = run.dac_after_key(6);
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0].reg, 1);
  EXPECT_EQ(loaded[1].reg, 2);
  EXPECT_EQ(loaded[1].r, 62);
  auto tones = run.tones_after_keys();
  ASSERT_GE(tones.size(), 14u);
  EXPECT_EQ(tones[9], 2);  // the first record chosen: message 1
  EXPECT_TRUE(run.dac_after_key(9).empty());
  EXPECT_EQ(tones[10], 1);  // the prompt again
  auto third = run.dac_after_key(14);
  ASSERT_EQ(third.size(), 1u);
  EXPECT_EQ(third[0].g, 63);
  EXPECT_EQ(third[0].b, 31);
}

TEST(LoadPalette, NegativeZeroComesBackAsZero) {
  ScratchDrive drive;
  const std::string head = palfile_test::record_head("SIGNS");
  drive.put("PAL", head + "   1         -0.0      -0.00000     -0\r\nend\r\n");
  // Load it, then save it in place of itself under its own name.
  auto run = drive.run("rpal<Enter><Enter>wpal<Enter>11<Enter><Enter>q");
  EXPECT_EQ(run.status, 0);
  auto dac = run.dac_after_key(5);
  ASSERT_EQ(dac.size(), 1u);
  EXPECT_EQ(dac[0].r + dac[0].g + dac[0].b, 0);
  std::vector<Value> values = startup_palette();
  values[0] = {0.0, 0.0, 0.0};
  const std::string saved = drive.get("PAL");
  EXPECT_EQ(saved, record("SIGNS", values));
  EXPECT_EQ(saved.find('-'), std::string::npos);
}

TEST(LoadPalette, ListScrollsThroughMoreThanTwentyFiveRecords) {
  ScratchDrive drive;
  std::string text;
  for (int i = 0; i < 30; ++i) {
    std::vector<Value> v = {{i / 40.0, 0.0, 0.0}};
    text += record("REC " + std::to_string(i), v);
  }
  text += record("LAST", {{0.0, 1.0, 1.0}});
  drive.put("MANY", text);
  std::string keys = "rmany<Enter><Up>";
  for (int i = 0; i < 31; ++i) keys += "<Down>";
  keys += "<Enter>q";
  auto run = drive.run(keys);
  auto tones = run.tones_after_keys();
  ASSERT_GE(tones.size(), 38u);
  EXPECT_EQ(tones[6], 2);   // Up at the top beeps
  EXPECT_EQ(tones[7], 0);   // Down moves
  EXPECT_EQ(tones[36], 0);  // the 30th Down reaches the last record
  EXPECT_EQ(tones[37], 2);  // one more beeps
  auto dac = run.dac_after_key(38);
  ASSERT_EQ(dac.size(), 1u);
  EXPECT_EQ(dac[0].b, 63);
}

TEST(LoadPalette, DefaultNameOnEnterAndOnEsc) {
  ScratchDrive drive;
  drive.put("PAL1", record("ONLY", sample_palette(1)));
  auto run = drive.run("rpal1<Enter><Enter>r<Enter><Enter>r<Esc><Enter>q");
  EXPECT_EQ(run.files(), (std::vector<std::string>{"open PAL1", "open PAL1", "open PAL1"}));
  EXPECT_EQ(run.dac_after_key(12).size(), 14u);
}

TEST(LoadPalette, NoNameAndNoCurrentNameChangesNothing) {
  ScratchDrive drive;
  auto run = drive.run("r<Enter>r<Esc>q");
  EXPECT_TRUE(run.files().empty());
  EXPECT_TRUE(run.dac_after_key(0).empty());
  EXPECT_TRUE(run.dac_after_key(2).empty());
}

TEST(LoadPalette, MessagesAndTheirTones) {
  const struct {
    const char* label;
    const char* name;
    std::string contents;
  } cases[] = {
      {"message 5: no such file", nullptr, ""},
      {"message 1: not a palette file", "NOTPAL", "hello\r\n"},
      {"message 6: 64 KiB or more", "BIG", palfile_test::library_of_size(65536)},
      {"message 1: lower-case first line", "LOWER", "p" + record("X", sample_palette(1)).substr(1)},
  };
  // The cases run side by side, each on its own drive.
  std::vector<std::unique_ptr<ScratchDrive>> drives;
  std::vector<tinta_run::Started> started;
  for (const auto& c : cases) {
    drives.push_back(std::make_unique<ScratchDrive>());
    if (c.name) drives.back()->put(c.name, c.contents);
    started.push_back(drives.back()->start("r" + std::string(c.name ? c.name : "NOFILE") + "<Enter>x<Esc>q"));
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.label);
    auto run = tinta_run::finish_tinta(started[i]);
    std::string name = c.name ? c.name : "NOFILE";
    auto tones = run.tones_after_keys();
    const size_t enter = 1 + name.size();
    ASSERT_GE(tones.size(), enter + 3);
    EXPECT_EQ(tones[0], 1);          // the name prompt
    EXPECT_EQ(tones[enter], 2);      // the message
    EXPECT_EQ(tones[enter + 1], 1);  // the prompt again
    EXPECT_EQ(tones[enter + 2], 0);  // Esc with no current name ends it
    for (size_t k = 0; k < tones.size(); ++k) EXPECT_TRUE(run.dac_after_key(k).empty());
    if (c.name) {
      EXPECT_EQ(drives[i]->get(c.name), c.contents);
    }
  }
}

// Files that break the record structure: refused with message 1, nothing
// changed, by both commands.
TEST(LibraryFiles, MalformedFilesAreRefused) {
  const std::string good = record("GOOD", sample_palette(1));
  const std::string head = palfile_test::record_head("BAD");
  const struct {
    const char* label;
    std::string text;
  } cases[] = {
      {"no end line", head + palfile_test::register_line(1, {0.1, 0.2, 0.3})},
      {"lines missing", "Palette descriptor: BAD\r\n Register\r\n"},
      {"descriptor line shorter than 20", good + "Palette descr\r\n" + good.substr(good.find("\r\n") + 2)},
      {"register line that does not parse", head + "   1   0.1 zz 0.3\r\nend\r\n"},
      {"a hexadecimal value", head + "   1   0x0.8p0 0.5 0.5\r\nend\r\n"},
      {"register 16", head + palfile_test::register_line(16, {0.1, 0.2, 0.3}) + "end\r\n"},
      {"line longer than 79", head + "   1   0.1 0.2 0.3" + std::string(70, ' ') + "\r\nend\r\n"},
      {"line after the last end", good + "trailing\r\n"},
      {"last line without its line end", good.substr(0, good.size() - 2)},
  };
  std::vector<std::unique_ptr<ScratchDrive>> drives;
  std::vector<tinta_run::Started> started;
  for (const auto& c : cases) {
    drives.push_back(std::make_unique<ScratchDrive>());
    drives.back()->put("BAD", c.text);
    started.push_back(drives.back()->start("rbad<Enter>x<Esc>wbad<Enter>x<Esc>q"));
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.label);
    auto run = tinta_run::finish_tinta(started[i]);
    auto tones = run.tones_after_keys();
    ASSERT_GE(tones.size(), 14u);
    EXPECT_EQ(tones[4], 2);   // R: message 1
    EXPECT_EQ(tones[11], 2);  // W: message 1
    for (size_t k = 0; k < tones.size(); ++k) EXPECT_TRUE(run.dac_after_key(k).empty());
    EXPECT_EQ(drives[i]->get("BAD"), c.text);
    EXPECT_EQ(palfile_test::entries(drives[i]->dir), std::vector<std::string>{"BAD"});
  }
}

TEST(LibraryFiles, BesthuesLoads) {
  ScratchDrive drive;
  const std::string besthues = palfile_test::read_file(std::string(SOURCE_DIR) + "/data/BESTHUES");
  drive.put("BESTHUES", besthues);
  std::string keys = "rbesthues<Enter>";
  for (int i = 0; i < 8; ++i) keys += "<Down>";
  keys += "<Enter>q";
  auto run = drive.run(keys);
  auto dac = run.dac_after_key(9 + 8 + 1);
  ASSERT_EQ(dac.size(), 14u);
  // The last palette is a grey scale from dark to white.
  for (size_t i = 0; i < dac.size(); ++i) {
    EXPECT_EQ(dac[i].reg, static_cast<int>(i) + 1);
    EXPECT_EQ(dac[i].g, dac[i].b);
    EXPECT_NEAR(dac[i].r, dac[i].g, 1);
    if (i > 0) {
      EXPECT_GT(dac[i].g, dac[i - 1].g);
    }
  }
}

}  // namespace

namespace {

TEST(LoadPalette, RefusedRegisterEndsTheProgram) {
  ScratchDrive drive;
  std::string text = palfile_test::record_head("TOO BRIGHT") +
                     palfile_test::register_line(1, {0.0, 1.0, 1.0}) +
                     palfile_test::register_line(2, {0.0, 1.5, 1.0}) +
                     palfile_test::register_line(3, {0.0, 1.0, 1.0}) + "end\r\n";
  drive.put("PAL", text);
  const std::string screen = drive.path("screen.txt");
  tinta_run::Options options;
  options.extra_args = {"--screen", screen};
  auto run = drive.run("rpal<Enter><Enter>q", options);
  EXPECT_EQ(run.status, 0);
  auto dac = run.dac_after_key(5);
  ASSERT_EQ(dac.size(), 1u);  // register 1 is set; 2 is refused, 3 never reached
  EXPECT_EQ(dac[0].reg, 1);
  EXPECT_EQ(run.of("key").size(), 6u);  // the q is never read
  EXPECT_NE(palfile_test::read_file(screen).find("hlsdac error # 2"), std::string::npos);
  unlink(screen.c_str());
}

}  // namespace
