// The installer's flow: banner and calibration, explanation and menu, three
// attempts each at the drive and the path, the copying, and the two ends.
#include "install/installer.h"

#include <cstdio>
#include <cstring>

#include "console/tones.h"
#include "console/typed_input.h"
#include "install/catalogue.h"
#include "install/copying.h"
#include "install/drive_path.h"
#include "install/install_state.h"
#include "machine/machine_services.h"
#include "pc/dos_files.h"

namespace {

// Bounds the drive entry and the path entry separately, so failed drive attempts take none away
// from the path.
constexpr int16_t attempts = 3;

// These are the numbers typed at the menu. The range test in ask_selection needs them consecutive,
// with complete lowest and abort highest.
constexpr int16_t choice_complete = 1;
constexpr int16_t choice_partial = 2;
constexpr int16_t choice_abort = 3;

const char banner[] =
    "   ***     ***\n"
    "  *   *   *   *\n"
    "   ***     ***\n"
    " ***************   *           REELSMITH, v3.00\n"
    " *             *** *            \"INSTALL\" UTILITY\n"
    " *             *** *       (C) Copyright Reelsmith Software\n"
    " ***************   *          Floppy to hard disk installer\n"
    "       ***\n"
    "      * * *\n"
    "     *  *  *\n"
    "    *   *   *\n";

const char explanation[] =
    "The Reelsmith INSTALL Utility copies files from your distribution \n"
    "disk(s) to a user specified directory on your hard drive.  A complete \n"
    "installation requires 1.2M bytes of disk space.  .7M bytes of the 1.2M \n"
    "are for sample .SNP frame files that you can use to \"Make Your First \n"
    "Movie\" (see manual INTRODUCTION).  A partial installation can be per-\n"
    "formed by not installing the frame files.  However, for both your edu-\n"
    "cation and enjoyment we strongly recommed you install them.  If you need \n"
    "to check your disk for space, you may abort INSTALL now.\n"
    "\n";

const char menu[] =
    "Enter your selection:\n"
    "  1) Proceed with complete installation.\n"
    "  2) Proceed with partial installation.\n"
    "  3) Abort INSTALL now.\n";
const char number_prompt[] = "?_";
const char press_key[] = "Press any key to continue.";

const char completion[] =
    "Reelsmith has been installed.  If you like, you can make your first movie\n"
    "now.  To do so, refer to the INTRODUCTION section of the manual for \"Making\n"
    "Your First Movie\" and follow the instructions.  You'll then be running \n"
    "Reelsmith.  Have fun!\n";
const char completion_key[] = "Press any key to continue";

// The flush matters because prompts such as "?_" have no line feed and must be visible before the
// program waits for input.
void write(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

// The menu until it gets 1, 2 or 3. Standard input that has ended (Ctrl-Z)
// can give no choice any more: the run then ends as the abort does instead
// of asking again and again.
int16_t ask_selection(void) {
  // The outer loop repeats the whole menu after a number out of range, such as 5; the inner one
  // repeats only the prompt when no number could be read.
  for (;;) {
    write(menu);
    int16_t choice = 0;
    for (;;) {
      write(number_prompt);
      if (read_number(&choice)) break;
      if (std::feof(stdin)) return choice_abort;
      play_tone(tone_refusal);
    }
    if (choice >= choice_complete && choice <= choice_abort) return choice;
    show_message(message::invalid_entry, 0, nullptr);
  }
}

// Up to three attempts of `ask`; after each failure `failure` (unless none),
// "Press any key to continue." and a key. True once an attempt succeeds.
bool three_attempts(int16_t (*ask)(void), int16_t failure) {
  // The key wait follows the third failure too, so its message can be read before the caller goes
  // on.
  for (int16_t attempt = 1; attempt <= attempts; ++attempt) {
    if (ask() == 0) return true;
    // message::none is -2 and fails this test, so a question that reports its own errors gets no
    // second message.
    if (failure >= 0) show_message(failure, 0, nullptr);
    write(press_key);
    wait_for_key();
  }
  write("\n");
  return false;
}

int error_end(void) {
  install_state.errors = true;
  write("INSTALL terminates with errors\n");
  return install_error_status;
}

int success_end(void) {
  // The scratch file is removed by its bare name, so the target directory must be made current
  // first.
  dos_chdir(install_state.target_path);
  dos_remove(scratch_name);
  if (!install_state.partial) {
    reset_screen();
    write(completion);
    write("\n");
    write(completion_key);
    play_tone(tone_prompt);
    wait_for_key();
    write("\n");
  }
  write("INSTALL complete\n");
  return install_done_status;
}

}  // namespace

// Each step either leads to the next or returns the exit status. The state reset comes first
// because it clears the fields that the later steps fill, the video mode included.
int install_main(void) {
  reset_install_state();
  reset_catalogue();
  set_console_line_buffer(install_state.line_buffer, install_line_size);
  // Must precede the first reset_screen, which sets this stored mode; until then the field is 0.
  install_state.start_video_mode = get_video_mode();

  reset_screen();
  write(banner);
  // The banner stays up for as long as the calibration runs, since the screen is cleared right
  // after it.
  calibrate_speed();

  reset_screen();
  write(explanation);
  play_tone(tone_prompt);
  const int16_t choice = ask_selection();
  if (choice == choice_abort) {
    reset_screen();
    return install_done_status;
  }
  install_state.partial = choice == choice_partial;

  // Every failed attempt shows illegal_drive; no_install_drive is added once all three are used
  // up.
  if (!three_attempts(ask_drive, message::illegal_drive)) {
    show_message(message::no_install_drive, 0, nullptr);
    return error_end();
  }
  // Replaces the first character of each check file's name with the accepted drive letter, so it
  // can only run after ask_drive has succeeded.
  for (int16_t disk = 0; disk < disk_count; ++disk) disk_check_files[disk][0] = install_state.source_drive[0];

  if (!three_attempts(ask_path, message::none)) {
    show_message(message::cannot_create, 0, nullptr);
    return error_end();
  }
  // For C:\REEL the result is C:\REEL\RVTMP. The longest case is 64 path characters, a backslash,
  // 5 name characters and the terminator: 71 of the 72 bytes.
  std::snprintf(install_state.scratch_path, scratch_path_size, "%s", install_state.target_path);
  add_backslash(install_state.scratch_path);
  std::snprintf(install_state.scratch_path + std::strlen(install_state.scratch_path),
                scratch_path_size - std::strlen(install_state.scratch_path), "%s", scratch_name);

  if (copy_disks() != 0) return error_end();
  return success_end();
}
