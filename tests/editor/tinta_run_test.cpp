// TINTA run end to end as its own process on the headless host: the trace of
// mode sets, DAC writes, keys and tones, what it prints, its exit status,
// and the pictures of its screen shots.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "colour/hlsdac.h"
#include "host/png_writer.h"
#include "pc/graph.h"
#include "pc/machine.h"
#include "tests/support/child_process.h"
#include "tests/support/trace_lines.h"

namespace {

namespace fs = std::filesystem;

struct Event {
  std::string ev;
  std::string line;
  // The integer after "name": in the line; `missing` when absent.
  long number(const char* name, long missing = -1) const {
    return support::number_field(line, name, missing);
  }
};

struct Dac {
  int reg, r, g, b;
  bool operator==(const Dac&) const = default;
};

struct Result {
  int status = -1;
  std::string out;
  std::vector<Event> events;
  std::vector<Event> of(const std::string& ev) const { return support::events_of(events, ev); }
  std::vector<Dac> dac() const {
    std::vector<Dac> v;
    for (const Event& e : of("dac"))
      v.push_back({static_cast<int>(e.number("reg")), static_cast<int>(e.number("r")),
                   static_cast<int>(e.number("g")), static_cast<int>(e.number("b"))});
    return v;
  }
  int tones_of(long divisor) const {
    int n = 0;
    for (const Event& e : of("tone"))
      if (e.number("divisor") == divisor) ++n;
    return n;
  }
};

class TintaRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(BUILD_DIR) / "test-tmp" /
           ("editor-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // Runs tinta headless in the scratch directory with the key script `keys`.
  Result run(const std::string& keys, const std::string& options = "") {
    support::write_file(path("keys.txt"), keys);
    std::vector<std::string> args = {"--headless", "--keys", "keys.txt", "--trace", "trace.jsonl"};
    std::istringstream more(options);
    for (std::string word; more >> word;) args.push_back(word);
    const support::RunResult ran =
        support::run_program(std::string(BUILD_DIR) + "/tinta", args, dir_.string());
    Result r;
    r.status = ran.status;
    r.out = ran.out;
    for (const std::string& line : support::read_lines(path("trace.jsonl"))) {
      Event e;
      e.line = line;
      e.ev = support::text_field(line, "ev");
      r.events.push_back(e);
    }
    return r;
  }

  // The picture of a shot, 640x480 RGB.
  std::vector<uint32_t> shot(const std::string& name) {
    int w = 0, h = 0;
    std::vector<uint32_t> rgb;
    std::string error;
    EXPECT_TRUE(host::read_png(path(name), w, h, rgb, error)) << error;
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    if (rgb.size() != 640u * 480u) rgb.assign(640u * 480u, 0xFFFFFFFF);
    return rgb;
  }

  fs::path dir_;
};

// What hlsdac writes for one register on a clean PC: the colours the
// editor's calls must produce.
std::vector<Dac> hlsdac_writes(float l, float h1, float h2, float s, int16_t count, int16_t first) {
  pc::machine().reset();
  gr_setvideomode(18);
  EXPECT_EQ(hlsdac(l, h1, h2, s, count, first, 1), 0);
  std::vector<Dac> v;
  for (int i = 0; i < count; ++i) {
    const pc::Rgb6 c = pc::machine().vga.dac(first + i);
    v.push_back({first + i, c.r, c.g, c.b});
  }
  return v;
}

std::vector<Dac> default_palette() {
  std::vector<Dac> v = hlsdac_writes(0.5f, 0.0f, 0.929f, 0.5f, 14, 1);
  v.push_back(hlsdac_writes(0.5f, 0.0f, 0.0f, 0.0f, 1, 15)[0]);
  return v;
}

TEST_F(TintaRun, TwoUpsProgramRegisterOneAfterTheDefaultPalette) {
  const Result r = run("<Up><Up>q");
  EXPECT_EQ(r.status, 0);
  std::vector<long> modes;
  for (const Event& e : r.of("mode")) modes.push_back(e.number("mode"));
  EXPECT_EQ(modes, (std::vector<long>{18, 3, 18, 3}));
  std::vector<Dac> want = default_palette();
  want.push_back(hlsdac_writes(0.5f, 0.1f, 0.1f, 0.5f, 1, 1)[0]);
  want.push_back(hlsdac_writes(0.5f, 0.2f, 0.2f, 0.5f, 1, 1)[0]);
  EXPECT_EQ(r.dac(), want);
  // Each DAC write of register 1 follows its key.
  std::vector<std::string> order;
  for (const Event& e : r.events)
    if (e.ev == "key" || e.ev == "dac") order.push_back(e.ev);
  const std::vector<std::string> tail(order.end() - 5, order.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"key", "dac", "key", "dac", "key"}));
  ASSERT_FALSE(r.of("exit").empty());
  EXPECT_EQ(r.of("exit").back().number("status"), 0);
}

TEST_F(TintaRun, GlobalWritesAllFourteenOneByOne) {
  const Result r = run("g<Down>G<Right><Down>q");
  EXPECT_EQ(r.status, 0);
  const std::vector<Dac> dac = r.dac();
  ASSERT_EQ(dac.size(), 15u + 14u + 1u);
  // Hue Down from the defaults: register 1 stays at 0.0, the others drop.
  for (int i = 1; i <= 14; ++i) {
    const float hue = static_cast<float>((i - 1) * 0.929 / 13);
    const float lowered = std::max(static_cast<float>(hue - 0.1f), 0.0f);
    EXPECT_EQ(dac[14 + i], hlsdac_writes(0.5f, lowered, lowered, 0.5f, 1, static_cast<int16_t>(i))[0]) << i;
  }
  EXPECT_EQ(dac.back().reg, 2) << "Global off: the selected register alone";
}

TEST_F(TintaRun, NoVgaPrintsTwoLinesAndEndsWithStatusZero) {
  const Result r = run("q", "--ega");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "VGA hardware required.\nReelsmith Pal Abort.\n");
  EXPECT_TRUE(r.of("dac").empty());
}

TEST_F(TintaRun, PanelAndReadoutInTheShot) {
  const Result r = run("<shot start.png>l<Right><shot moved.png>q");
  EXPECT_EQ(r.status, 0);
  const std::vector<uint32_t> p = shot("start.png");
  auto at = [&](int x, int y) { return p[static_cast<size_t>(y) * 640 + x]; };
  // Each bar shows its register's colour: the reference for the rest.
  const uint32_t c0 = at(5, 300), c6 = at(40 * 6, 200), c14 = at(40 * 14, 200), c15 = at(40 * 15, 200);
  EXPECT_NE(c6, c14);
  EXPECT_NE(c15, c0);
  const struct {
    int x1, y1, x2, y2;
    uint32_t colour;
    const char* what;
  } areas[] = {
      {440, 265, 630, 268, c14, "outer frame top"},
      {440, 467, 630, 470, c14, "outer frame bottom"},
      {440, 265, 443, 470, c14, "outer frame left"},
      {627, 265, 630, 470, c14, "outer frame right"},
      {444, 269, 626, 271, c6, "inner frame top"},
      {444, 464, 626, 466, c6, "inner frame bottom"},
      {444, 269, 446, 466, c6, "inner frame left"},
      {624, 269, 626, 466, c6, "inner frame right"},
      {447, 272, 447, 463, c0, "panel inside, left of the text"},
      {438, 265, 439, 470, c0, "left of the panel"},
      {40, 80, 41, 111, c15, "pointer shaft over bar 1"},
      {160, 0, 639, 63, c0, "right of the readout"},
  };
  for (const auto& a : areas)
    for (int y = a.y1; y <= a.y2; ++y)
      for (int x = a.x1; x <= a.x2; ++x) ASSERT_EQ(at(x, y), a.colour) << a.what << " at " << x << "," << y;
  // Text in colour 15 and nothing else: the readout's rows and the panel's.
  int text_pixels = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 8; x < 160; ++x) {
      ASSERT_TRUE(at(x, y) == c15 || at(x, y) == c0) << x << "," << y;
      text_pixels += at(x, y) == c15;
    }
  EXPECT_GT(text_pixels, 200);
  int panel_text = 0;
  for (int y = 272; y <= 463; ++y)
    for (int x = 448; x < 623; ++x) {
      ASSERT_TRUE(at(x, y) == c15 || at(x, y) == c0) << x << "," << y;
      panel_text += at(x, y) == c15;
    }
  EXPECT_GT(panel_text, 500);

  // After l and Right: the marker moves to the lightness line and the
  // pointer to bar 2; only the readout and the pointer area change.
  const std::vector<uint32_t> q = shot("moved.png");
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const bool readout = x >= 8 && x <= 159 && y <= 63;
      const bool pointer = y >= 80 && y <= 111 && x >= 30 && x <= 90;
      if (!readout && !pointer) {
        ASSERT_EQ(p[y * 640 + x], q[y * 640 + x]) << x << "," << y;
      }
    }
  EXPECT_EQ(q[90 * 640 + 80], c15);
  EXPECT_EQ(q[90 * 640 + 40], c0);
}

TEST_F(TintaRun, MessageWindowPutsBackWhatItCovered) {
  // The first R: no current name, so Esc at the name prompt ends the load.
  const Result r = run("<shot before.png>r<shot open.png><esc><shot after.png>q");
  EXPECT_EQ(r.status, 0);
  const std::vector<uint32_t> before = shot("before.png");
  const std::vector<uint32_t> open = shot("open.png");
  const std::vector<uint32_t> after = shot("after.png");
  EXPECT_NE(before, open);
  EXPECT_EQ(before, after);
}

TEST_F(TintaRun, TextFieldRefusesTheThirtyThirdCharacterWithADoubleBeep) {
  const std::string a32(32, 'a');
  const Result full = run("r" + a32 + "<esc>q");
  const Result over = run("r" + a32 + "b<esc>q");
  EXPECT_EQ(full.status, 0);
  EXPECT_EQ(over.status, 0);
  EXPECT_EQ(over.tones_of(1331) - full.tones_of(1331), 2);
  EXPECT_EQ(over.of("tone").size() - full.of("tone").size(), 2u);
}

TEST_F(TintaRun, CaretBlinksInTheCaretColumnOnly) {
  const Result r =
      run("r<wait 400><shot c1.png><wait 250><shot c2.png><wait 250><shot c3.png>"
          "<wait 250><shot c4.png><esc>q");
  EXPECT_EQ(r.status, 0);
  const std::vector<uint32_t> shots[] = {shot("c1.png"), shot("c2.png"), shot("c3.png"), shot("c4.png")};
  // The prompt "?_" at row 28, column 3: the empty field's caret is the last
  // pixel column of column 5, from the row's top 13 pixels down.
  const int caret_x = 39, top = 27 * 16, bottom = top + 12;
  const uint32_t c0 = shots[0][300 * 640 + 5], c15 = shots[0][200 * 640 + 600];
  bool lit = false, dark = false;
  for (const std::vector<uint32_t>& s : shots) {
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const bool caret = x == caret_x && y >= top && y <= bottom;
        if (!caret) {
          ASSERT_EQ(s[y * 640 + x], shots[0][y * 640 + x]) << x << "," << y;
        }
      }
    const uint32_t c = s[top * 640 + caret_x];
    for (int y = top; y <= bottom; ++y) ASSERT_EQ(s[y * 640 + caret_x], c) << "the caret is one line";
    lit = lit || c == c15;
    dark = dark || c == c0;
  }
  EXPECT_TRUE(lit);
  EXPECT_TRUE(dark);
}

}  // namespace
