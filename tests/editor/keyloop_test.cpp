// The editor run in-process from start-up to its end: the default palette,
// the command keys, stepping with its limits, Global, reset, quit and the
// two aborts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/shared_state.h"
#include "pc/dos_regs.h"
#include "tests/editor/editor_support.h"

using namespace editor_test;

namespace {

// The scripted key step, not the namespace of key codes.
using editor_test::key;

// The first DAC writes of a run: registers 1 to 14, then 15.
constexpr size_t start_writes = 15;

struct TintaRun {
  int status = -1;
  std::string out;
  std::vector<DacWrite> dac;  // after the start-up's own writes
  std::vector<DacWrite> all_dac;
  std::vector<int> modes;
};

// Runs tinta_main on a script and copies the records out before the Session goes away.
// palette_table and the machine's video mode are globals, so callers read them after the return,
// before another run changes them. Status is -1 when the editor returns without ending the program
// and 2 when the script runs out, so the tests expecting 0 also show that the editor ended by
// itself.
TintaRun run_tinta(const std::vector<Step>& steps, const pc::MachineOptions& options = {}) {
  Session s(options);
  s.host.add(steps);
  TintaRun r;
  {
    StdoutCapture capture;
    r.status = s.run([] { tinta_main(); });
    r.out = capture.finish();
  }
  r.all_dac = s.recorder.dac;
  // With fewer than fifteen writes, as on a machine without VGA, dac stays empty instead of
  // starting past the end.
  if (r.all_dac.size() >= start_writes) r.dac.assign(r.all_dac.begin() + start_writes, r.all_dac.end());
  r.modes = s.recorder.modes;
  return r;
}

// The left operand is taken by value, so the joined script grows in a copy and shared scripts
// remain usable.
std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
std::vector<Step> repeat(const Step& s, int n) { return std::vector<Step>(static_cast<size_t>(n), s); }

// Variables are numbered 0 hue, 1 lightness, 2 saturation.
float value_of(int reg, int variable) {
  const RegisterHls& r = palette_table[reg];
  return variable == 0 ? r.hue : variable == 1 ? r.lightness : r.saturation;
}

// Calls the video BIOS directly: AH = 0 sets a mode and AL = 3 picks colour text. The editor is
// not told about the change.
void set_text_mode() {
  REGS regs{};
  regs.x.ax = 0x0003;
  int86(0x10, &regs, &regs);
}

TEST(EditorStart, DefaultPaletteInTableAndDac) {
  const TintaRun r = run_tinta(keys("q"));
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.all_dac.size(), start_writes);
  for (int i = 1; i <= 14; ++i) {
    EXPECT_EQ(r.all_dac[i - 1].reg, i);
    // Hues are spread evenly in 13 steps from 0 to 0.929, so register 2 has about 0.0715. The
    // expected value is worked out in double and cast to float at the end.
    EXPECT_FLOAT_EQ(palette_table[i].hue, static_cast<float>((i - 1) * 0.929 / 13)) << i;
    EXPECT_EQ(palette_table[i].lightness, 0.5f) << i;
    EXPECT_EQ(palette_table[i].saturation, 0.5f) << i;
  }
  EXPECT_FLOAT_EQ(palette_table[14].hue, 0.929f);
  // Register 15 is a grey; register 0 is never programmed.
  const DacWrite grey = r.all_dac[14];
  EXPECT_EQ(grey.reg, 15);
  EXPECT_EQ(grey.r, grey.g);
  EXPECT_EQ(grey.g, grey.b);
  EXPECT_GT(grey.r, 0);
  // Neighbouring default registers differ in colour.
  for (int i = 1; i < 14; ++i) {
    const DacWrite& a = r.all_dac[i - 1];
    const DacWrite& b = r.all_dac[i];
    EXPECT_FALSE(a.r == b.r && a.g == b.g && a.b == b.b) << "registers " << i << " and " << i + 1;
  }
}

TEST(EditorStart, ModesAndBannerOnTheTextScreen) {
  const TintaRun r = run_tinta(keys("q"));
  EXPECT_EQ(r.status, 0);
  // The VGA test, the banner's text screen, the graphics mode, and Q's
  // return to the mode found at start-up.
  EXPECT_EQ(r.modes, (std::vector<int>{18, 3, 18, 3}));
  const std::vector<std::string> exact = {
      "   ***     ***",
      "  *   *   *   *",
      "   ***     ***",
      " ***************   *           REELSMITH, v3.00",
      " *             *** *         \"TINTA\" - VGA UTILITY",
  };
  const std::vector<std::string> tail = {"       ***", "      * * *", "     *  *  *", "    *   *   *"};
  std::vector<std::string> lines;
  size_t from = 0;
  // Takes the text before each line feed. Afterwards from equals the output size only when the
  // last character is a line feed, since leftover text is not collected.
  for (size_t nl; (nl = r.out.find('\n', from)) != std::string::npos; from = nl + 1)
    lines.push_back(r.out.substr(from, nl - from));
  EXPECT_EQ(from, r.out.size()) << "the output ends with a line feed";
  ASSERT_EQ(lines.size(), 11u) << r.out;
  for (size_t i = 0; i < exact.size(); ++i) EXPECT_EQ(lines[i], exact[i]);
  for (size_t i = 0; i < tail.size(); ++i) EXPECT_EQ(lines[7 + i], tail[i]);
  // Lines 6 and 7: the drawing, the blanks, then the maker's notice.
  const std::string six = " *             *** *" + std::string(7, ' ');
  const std::string seven = " ***************   *" + std::string(10, ' ');
  // These stop the test before the indexing below could run past a short line. The character right
  // after the prefix must not be a blank, which makes the count of blanks exact.
  ASSERT_GT(lines[5].size(), six.size());
  ASSERT_GT(lines[6].size(), seven.size());
  EXPECT_EQ(lines[5].substr(0, six.size()), six);
  EXPECT_EQ(lines[6].substr(0, seven.size()), seven);
  EXPECT_NE(lines[5][six.size()], ' ');
  EXPECT_NE(lines[6][seven.size()], ' ');
  EXPECT_NE(lines[5].find("Reelsmith"), std::string::npos);
}

struct SteppingCase {
  const char* name;
  std::vector<Step> before;
  int scan;                     // Up or Down
  int variable;                 // the value watched on register 1
  std::vector<float> expected;  // after each press
};

TEST(EditorStepping, ClampsAtBothLimitsAndProgramsEveryPress) {
  // A new run starts on hue with steps of 0.1; M switches to 0.001 and a second M back. Five
  // subtractions of 0.1 from 0.5 in float leave about 1.49e-8 and not 0, so it takes the sixth
  // press to be clamped to 0.
  const SteppingCase cases[] = {
      {"lightness up", keys("L"), scan::up, 1, {0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.0f}},
      {"saturation down", keys("S"), scan::down, 2, {0.4f, 0.3f, 0.2f, 0.1f, 1.49e-8f, 0.0f}},
      {"hue down at 0", {}, scan::down, 0, {0.0f, 0.0f}},
      {"hue up", keys("H"), scan::up, 0, {0.1f, 0.2f}},
      {"fine step", keys("ML"), scan::up, 1, {0.501f, 0.502f}},
      {"M twice", keys("MML"), scan::up, 1, {0.6f}},
      {"M three times", keys("MMMS"), scan::down, 2, {0.499f}},
  };
  for (const SteppingCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> seen;
    std::vector<Step> steps = c.before;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      steps.push_back(ext(c.scan));
      // The host runs a call step when the editor waits for its next key, so the value is read
      // after the press before it was handled. seen and c are captured by reference, which works
      // because the run takes place inside this loop body.
      steps.push_back(call([&] { seen.push_back(value_of(1, c.variable)); }));
    }
    const TintaRun r = run_tinta(steps + keys("q"));
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(seen.size(), c.expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
      const float e = c.expected[i];
      // Limits are compared exactly. The small remainder needs its own tolerance, because within
      // 1e-6 it could not be told from 0.
      if (e == 0.0f || e == 1.0f)
        EXPECT_EQ(seen[i], e) << "press " << i + 1;
      else if (e < 1e-6f)
        EXPECT_NEAR(seen[i], e, 1e-10) << "press " << i + 1;
      else
        EXPECT_NEAR(seen[i], e, 1e-6) << "press " << i + 1;
    }
    // Each press programs register 1 once, at a limit too.
    ASSERT_EQ(r.dac.size(), c.expected.size());
    for (const DacWrite& w : r.dac) EXPECT_EQ(w.reg, 1);
  }
}

TEST(EditorStepping, GlobalStepsAllFourteenEachClampedByItself) {
  std::vector<float> before(15), after(15);
  const TintaRun r = run_tinta({call([&] {
                                  for (int i = 1; i <= 14; ++i) before[i] = palette_table[i].hue;
                                }),
                                key('G'), ext(scan::up), call([&] {
                                  for (int i = 1; i <= 14; ++i) after[i] = palette_table[i].hue;
                                }),
                                key('G'), ext(scan::up), key('q')});
  EXPECT_EQ(r.status, 0);
  // Fourteen writes come from the Global step and one from the step after Global was switched off.
  ASSERT_EQ(r.dac.size(), 15u);
  for (int i = 1; i <= 14; ++i) {
    EXPECT_EQ(r.dac[i - 1].reg, i) << "ascending order";
    // Register 14 alone reaches the limit: 0.929 + 0.1 is over 1, while register 13 goes from
    // about 0.858 to 0.958.
    const float want = std::fmin(static_cast<float>(before[i] + 0.1f), 1.0f);
    EXPECT_NEAR(after[i], want, 1e-6) << i;
  }
  EXPECT_EQ(after[14], 1.0f) << "0.929 + 0.1 is clamped";
  // Global off again: register 1 alone.
  EXPECT_EQ(r.dac[14].reg, 1);
}

struct SelectionCase {
  const char* name;
  std::vector<Step> moves;
  int selected;
};

TEST(EditorSelection, LeftAndRightStayWithinOneToFourteen) {
  // Moves start from register 1. The last row shows that refused moves are not stored up: after
  // two at the edge, one Right already gives 2.
  const SelectionCase cases[] = {
      {"left at 1", {ext(scan::left)}, 1},
      {"right", {ext(scan::right)}, 2},
      {"right to 14", repeat(ext(scan::right), 13), 14},
      {"right at 14", repeat(ext(scan::right), 15), 14},
      {"right right left", {ext(scan::right), ext(scan::right), ext(scan::left)}, 2},
      {"left at 1 twice then right", {ext(scan::left), ext(scan::left), ext(scan::right)}, 2},
  };
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> pointers;
    const TintaRun r = run_tinta(c.moves + std::vector<Step>{call([&] {
                                                               // Row 90 crosses the pointer's two-pixel shaft at x
                                                               // = 40 * reg, above the bars. Register 15 is looked
                                                               // at too, though the selection must not get there.
                                                               // The Up that follows shows that the edit goes to
                                                               // the same register as the pointer.
                                                               for (int reg = 1; reg <= 15; ++reg)
                                                                 if (pixel(40 * reg, 90) == 15 &&
                                                                     pixel(40 * reg + 1, 90) == 15)
                                                                   pointers.push_back(reg);
                                                             }),
                                                             ext(scan::up), key('q')});
    EXPECT_EQ(pointers, std::vector<int>{c.selected}) << "one pointer, at the selection";
    ASSERT_EQ(r.dac.size(), 1u);
    EXPECT_EQ(r.dac[0].reg, c.selected);
  }
}

// What a run leaves that a command key can change.
struct Outcome {
  int status;
  std::vector<DacWrite> dac;
  std::vector<float> table;
  bool operator==(const Outcome&) const = default;
};

// Copies the table at once because the next run fills it anew, so that two runs can be compared.
// Entries 0 and 15 are included as well.
Outcome outcome_of(const std::vector<Step>& steps) {
  const TintaRun r = run_tinta(steps);
  Outcome o{r.status, r.dac, {}};
  for (int i = 0; i < 16; ++i)
    o.table.insert(o.table.end(),
                   {palette_table[i].hue, palette_table[i].lightness, palette_table[i].saturation});
  return o;
}

TEST(EditorKeys, LowerCaseLettersActAsCapitals) {
  const std::vector<Step> up = {ext(scan::up)};
  struct Case {
    char letter;
    std::vector<Step> before, after;
  };
  // Each script makes its letter matter: h comes after L because hue is already selected at the
  // start, x needs an edit to undo, and the Up after q would change the table if q did not end the
  // run.
  const Case cases[] = {
      {'l', {}, up}, {'s', {}, up}, {'h', keys("L"), up},
      {'g', {}, up}, {'m', {}, up}, {'x', keys("L") + up, {}},
      {'q', {}, up},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.letter));
    const char upper = static_cast<char>(c.letter - 32);
    const Outcome lower = outcome_of(c.before + keys(std::string(1, c.letter)) + c.after + keys("Q"));
    const Outcome capital = outcome_of(c.before + keys(std::string(1, upper)) + c.after + keys("Q"));
    // Equal results alone would also come from a letter that is ignored in both cases, so the run
    // without it must differ.
    const Outcome without = outcome_of(c.before + c.after + keys("Q"));
    EXPECT_EQ(lower, capital);
    EXPECT_NE(lower, without) << "the letter has an effect";
  }
}

TEST(EditorKeys, CharacterSeventyTwoIsHueNotUp) {
  // 'H' is character 72, Up is scan code 72.
  const TintaRun h = run_tinta({key('L'), key('H'), ext(scan::up), key('q')});
  ASSERT_EQ(h.dac.size(), 1u);
  EXPECT_NEAR(palette_table[1].hue, 0.1f, 1e-6);
  EXPECT_EQ(palette_table[1].lightness, 0.5f);
  const TintaRun only_h = run_tinta(keys("Hq"));
  EXPECT_TRUE(only_h.dac.empty());
}

TEST(EditorKeys, KeysWithoutMeaningDoNothing) {
  const std::vector<Step> ignored = {ext(scan::del),   ext(scan::f1), ext(scan::home), ext(scan::page_up),
                                     key('1'),         key('Z'),      key(' '),        key(key::enter),
                                     key(key::escape), key(0xE0)};
  // The closing Up and q make a stray effect visible: a changed selection, variable or step size
  // would alter the write or the table.
  const Outcome with = outcome_of(ignored + std::vector<Step>{ext(scan::up), key('q')});
  const Outcome plain = outcome_of({ext(scan::up), key('q')});
  EXPECT_EQ(with, plain);
}

TEST(EditorKeys, ResetRestoresDefaultsAndKeepsTheSelection) {
  std::vector<float> after_reset;
  const TintaRun r =
      run_tinta(keys("L") + std::vector<Step>{ext(scan::up), ext(scan::up)} + keys("S") +
                std::vector<Step>{ext(scan::down), ext(scan::right), ext(scan::up)} + keys("GM") +
                std::vector<Step>{ext(scan::up)} + keys("X") +
                std::vector<Step>{call([&] {
                                    // Taken between X and the last Down, since that Down changes
                                    // the saturations again.
                                    for (int i = 1; i <= 14; ++i)
                                      after_reset.insert(after_reset.end(),
                                                         {palette_table[i].hue, palette_table[i].lightness,
                                                          palette_table[i].saturation});
                                  }),
                                  ext(scan::down), key('q')});
  EXPECT_EQ(r.status, 0);
  // 2 + 1 + 1 + 14 edits, then the reset's fifteen writes, then Global Down.
  ASSERT_EQ(r.dac.size(), 18u + start_writes + 14u);
  const std::vector<DacWrite> start(r.all_dac.begin(), r.all_dac.begin() + start_writes);
  // The 18 edits come first in dac, so the reset's fifteen writes are elements 18 to 32.
  const std::vector<DacWrite> reset(r.dac.begin() + 18, r.dac.begin() + 18 + start_writes);
  EXPECT_EQ(reset, start) << "the same colours as at start-up, register 15 included";
  for (const DacWrite& w : r.all_dac) EXPECT_NE(w.reg, 0) << "register 0 is never programmed";
  for (int i = 1; i <= 14; ++i) {
    EXPECT_FLOAT_EQ(after_reset[(i - 1) * 3], static_cast<float>((i - 1) * 0.929 / 13));
    EXPECT_EQ(after_reset[(i - 1) * 3 + 1], 0.5f);
    EXPECT_EQ(after_reset[(i - 1) * 3 + 2], 0.5f);
  }
  // Saturation, Global and the fine step stayed: Down takes 0.001 off all.
  for (int i = 1; i <= 14; ++i) EXPECT_NEAR(palette_table[i].saturation, 0.499f, 1e-6) << i;
}

TEST(EditorEnd, QuitRestoresTheStartModeAtOnce) {
  const TintaRun r = run_tinta(keys("L") + std::vector<Step>{ext(scan::up)} + keys("q") + keys("G"));
  EXPECT_EQ(r.status, 0);
  ASSERT_FALSE(r.modes.empty());
  EXPECT_EQ(r.modes.back(), 3);
  EXPECT_EQ(pc::machine().video_bios.mode, 3);
  // An abort ends with status 0 and mode 3 too, so the missing error text is what marks a normal
  // quit.
  EXPECT_EQ(r.out.find("hlsdac"), std::string::npos);
}

TEST(EditorEnd, RefusedHlsdacCallAbortsInTheStartMode) {
  struct Case {
    const char* name;
    std::vector<Step> keys;
  };
  // Three ways in which a key leads to an hlsdac call: a step of one register, a step of fourteen,
  // and the reset.
  const Case cases[] = {
      {"step", {ext(scan::up)}},
      {"global step", {key('G'), ext(scan::down)}},
      {"reset", {key('x')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Something leaves the graphics mode behind the editor's back; its next
    // hlsdac call is refused with code 1.
    const TintaRun r = run_tinta(std::vector<Step>{call(set_text_mode)} + c.keys + keys("q"));
    EXPECT_EQ(r.status, 0);
    // Without enough output the subtraction below would wrap around and substr would throw.
    ASSERT_GE(r.out.size(), 18u);
    const std::string tail = "hlsdac error # 1\n";
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
    EXPECT_TRUE(r.dac.empty()) << "nothing is written after a refusal";
    EXPECT_EQ(pc::machine().video_bios.mode, 3);
  }
}

TEST(EditorEnd, NoVgaEndsBeforeTheBanner) {
  pc::MachineOptions ega;
  ega.adapter = pc::Adapter::ega;
  const TintaRun r = run_tinta(keys("q"), ega);
  EXPECT_EQ(r.status, 0);
  // Comparing the whole output also proves that no banner was printed.
  EXPECT_EQ(r.out, "VGA hardware required.\nReelsmith Pal Abort.\n");
  EXPECT_TRUE(r.all_dac.empty());
  EXPECT_EQ(pc::machine().video_bios.mode, 3);
}

}  // namespace
