// The editor program: start-up with the VGA test and the banner, the default
// palette, the key loop with its command keys, and the two ways out (Q and
// the abort after a refused hlsdac call).
#include "editor/editor.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "colour/hlsdac.h"
#include "console/display_metrics.h"
#include "console/keys.h"
#include "console/tones.h"
#include "console/typed_input.h"
#include "editor/overlays.h"
#include "editor/palette_abort.h"
#include "editor/screen.h"
#include "editor/shared_state.h"
#include "machine/machine_services.h"
#include "palfile/palfile.h"
#include "pc/dos_console.h"
#include "pc/dos_process.h"
#include "pc/graph.h"
#include "pc/key_codes.h"

namespace {

// The mode hlsdac insists on: check_graphics_mode subtracts 18 from the current mode, and any
// other mode makes hlsdac return 1.
constexpr int16_t graphics_mode = 18;
// The keys edit registers 1 to 14 only; register 0 is not programmed here, and 15 is set only by
// reset_palette.
constexpr int16_t first_register = 1;
constexpr int16_t last_register = 14;
constexpr float value_low = 0.0f;
constexpr float value_high = 1.0f;
constexpr float coarse_step = 0.1f;
constexpr float fine_step = 0.001f;
// The step is a float, and 0.1f is not exactly the double 0.1, so toggle_magnitude compares within
// a tolerance instead of testing equality.
constexpr double magnitude_reference = 0.1;
constexpr double magnitude_tolerance = 0.00001;
// 0.929 / 13: the hue distance between neighbouring default registers.
constexpr double default_hue_spacing = 0.07146153846153847;

const char banner[] =
    "   ***     ***\n"
    "  *   *   *   *\n"
    "   ***     ***\n"
    " ***************   *           REELSMITH, v3.00\n"
    " *             *** *         \"TINTA\" - VGA UTILITY\n"
    " *             *** *       (C) Copyright Reelsmith Software\n"
    " ***************   *          Palette editor for VGA\n"
    "       ***\n"
    "      * * *\n"
    "     *  *  *\n"
    "    *   *   *\n";

// The key loop's own state.
struct EditState {
  int16_t reg = first_register;
  int16_t variable = 0;  // 0 hue, 1 lightness, 2 saturation
  bool global = false;
  float step = coarse_step;
  char current_name[file_name_size] = {};
  char returned_name[file_name_size] = {};
};

// Returns a reference into the caller's record, so step_value's assignments land in palette_table
// itself.
float& value_ref(RegisterHls& r, int16_t variable) {
  switch (variable) {
    case 0:
      return r.hue;
    case 1:
      return r.lightness;
    default:
      return r.saturation;
  }
}

// Passes the hue as both ends of a one-register run, so hlsdac's hue step is 0 and the register
// gets exactly the table's colour.
void program_register(int16_t r) {
  const RegisterHls& v = palette_table[r];
  const int16_t code = hlsdac(v.lightness, v.hue, v.hue, v.saturation, 1, r, 1);
  if (code != 0) palette_abort(code);
}

// Up (up = true) or Down on the selected variable of the registers
// concerned, each clamped to 0.0 to 1.0 by itself and programmed at once.
void step_value(const EditState& s, bool up) {
  const int16_t low = s.global ? first_register : s.reg;
  const int16_t high = s.global ? last_register : s.reg;
  for (int16_t r = low; r <= high; ++r) {
    float& value = value_ref(palette_table[r], s.variable);
    const double step = s.step;
    value = static_cast<float>(up ? value + step : value - step);
    // The clamp must come before program_register, because hlsdac refuses values outside 0.0 to
    // 1.0. In global mode it can also flatten differences for good: 0.95 and 0.80 go up to 1.0 and
    // 0.90, then down to 0.90 and 0.80.
    if (up)
      value = static_cast<float>(value > value_high ? value_high : value);
    else
      value = static_cast<float>(value < value_low ? value_low : value);
    program_register(r);
  }
}

void toggle_magnitude(EditState& s) {
  const double difference = std::fabs(static_cast<double>(s.step) - magnitude_reference);
  s.step = difference < magnitude_tolerance ? fine_step : coarse_step;
}

// The returned name replaces the current one; both buffers have the same
// size and the copy always ends in a terminator.
void take_returned_name(EditState& s) {
  std::memcpy(s.current_name, s.returned_name, sizeof s.current_name);
  s.current_name[sizeof s.current_name - 1] = '\0';
}

// Both name buffers are equal after each command, so a command that leaves returned_name alone
// also leaves the current name unchanged.
void run_file_command(EditState& s, void (*command)(const char*, char*)) {
  command_panel(1);
  s.returned_name[sizeof s.returned_name - 1] = '\0';
  command(s.current_name, s.returned_name);
  take_returned_name(s);
  command_panel(0);
}

[[noreturn]] void quit() {
  command_panel(1);
  set_video_mode(saved_video_mode);
  dos_exit(0);
}

void handle_extended(EditState& s, int16_t code) {
  switch (code) {
    case scan::up:
      step_value(s, true);
      break;
    case scan::down:
      step_value(s, false);
      break;
    case scan::left:
      // At register 1 the limit holds reg in place, and the two draws then go to 2 and 1, as after
      // a real move from 2.
      s.reg = max_int(static_cast<int16_t>(s.reg - 1), first_register);
      draw_pointer(static_cast<int16_t>(s.reg + 1), 0);
      draw_pointer(s.reg, 15);
      break;
    case scan::right:
      s.reg = min_int(static_cast<int16_t>(s.reg + 1), last_register);
      draw_pointer(static_cast<int16_t>(s.reg - 1), 0);
      draw_pointer(s.reg, 15);
      break;
    default:
      break;
  }
}

void handle_ordinary(EditState& s, int16_t code) {
  // Letters work in either case; unknown keys are ignored without a tone.
  switch (upcase_char(code)) {
    case 'G':
      s.global = !s.global;
      break;
    case 'H':
      s.variable = 0;
      break;
    case 'L':
      s.variable = 1;
      break;
    case 'S':
      s.variable = 2;
      break;
    case 'M':
      toggle_magnitude(s);
      break;
    case 'R':
      run_file_command(s, load_palette);
      break;
    case 'W':
      run_file_command(s, save_palette);
      break;
    case 'X':
      reset_palette();
      break;
    case 'Q':
      quit();
    default:
      break;
  }
}

}  // namespace

// Leaves the screen in the saved mode, so the caller must set the graphics mode again before
// drawing. The flush puts the banner on screen before the calibration loops run.
void show_banner(void) {
  set_video_mode(saved_video_mode);
  std::fputs(banner, stdout);
  std::fflush(stdout);
  calibrate_speed();
}

// Fills the table and programs the hardware separately, so the two hue formulas must agree:
// hlsdac's step is 0.929 / 13, giving register 14 a hue of 0.929 in both.
void reset_palette(void) {
  for (int i = first_register; i <= last_register; ++i) {
    palette_table[i].hue = static_cast<float>((i - 1) * default_hue_spacing);
    palette_table[i].lightness = 0.5f;
    palette_table[i].saturation = 0.5f;
  }
  int16_t code = hlsdac(0.5f, 0.0f, 0.929f, 0.5f, 14, 1, 1);
  if (code != 0) palette_abort(code);
  // Saturation 0 mixes in the complementary hue fully: at hue 0.0 each component is 1.0 x 0.5 x 63
  // = 31.5, cut to 31, a mid grey.
  code = hlsdac(0.5f, 0.0f, 0.0f, 0.0f, 1, 15, 1);
  if (code != 0) palette_abort(code);
}

int tinta_main(void) {
  // The program's data as a fresh load has it, also when it ran before.
  reset_overlays();
  for (RegisterHls& r : palette_table) r = RegisterHls{};
  // Must be read before the first mode change, since show_banner and quit both return to it.
  saved_video_mode = get_video_mode();
  set_video_mode(graphics_mode);
  // Reading the mode back shows whether the request took effect.
  if (get_video_mode() != graphics_mode) {
    set_video_mode(saved_video_mode);
    std::printf("VGA hardware required.\n");
    std::printf("Reelsmith Pal Abort.\n");
    dos_exit(0);
  }
  display_type = 1;
  show_banner();
  gr_setvideomode(graphics_mode);
  // Needs the graphics mode already set, or hlsdac returns 1 and the program goes to
  // palette_abort.
  reset_palette();
  draw_bars();

  EditState s;
  draw_pointer(s.reg, 15);
  draw_readout(s.reg, s.variable, s.global);
  command_panel(0);

  for (;;) {
    while (!kbhit()) {
    }
    int16_t code = 0;
    // The return value must pick the handler, because scan codes and characters overlap: Up's scan
    // code 72 is also the letter H.
    if (read_key(&code))
      handle_extended(s, code);
    else
      handle_ordinary(s, code);
    draw_readout(s.reg, s.variable, s.global ? 1 : 0);
  }
}
