// The installer's state, its message table and the screen reset, message
// and key wait that every step of it uses.
#include "install/install_state.h"

#include <cstdio>
#include <cstring>

#include "console/keys.h"
#include "console/tones.h"
#include "machine/machine_services.h"
#include "pc/dos_console.h"

InstallState install_state;

const InstallMessage install_messages[install_message_count] = {
    {tone_refusal, "Invalid path specification.\n"},
    {tone_refusal, "Invalid drive specification.\n"},
    {tone_refusal, "Drive will not respond.\n"},
    {tone_refusal, "File/Path cannot be found.\n"},
    {tone_refusal, "Failure to read distribution disk.\n"},
    {tone_refusal, "Failure to create directory.\n"},
    {tone_refusal, "Path does not exist.  Create it (Y/N)?\n"},
    {tone_refusal, "Wrong/Bad disk in drive.\n"},
    {tone_refusal, "Invalid entry.\n"},
    {tone_refusal, "Illegal drive specified.\n"},
    {tone_refusal, "Failure to designate installation drive.\n"},
};

void show_message(int16_t number, int16_t tone, const char* text) {
  if (number >= 0 && number < install_message_count) {
    tone = install_messages[number].tone;
    text = install_messages[number].text;
  } else if (number >= 0 || text == nullptr) {
    return;  // no such message
  }
  // The text is copied as it stands, never used as a format: a prompt
  // already formatted into the line buffer is shown from there.
  char* line = install_state.line_buffer;
  if (text != line) std::snprintf(line, install_line_size, "%s", text);
  std::fputs(line, stdout);
  std::fflush(stdout);
  if (tone != 0) play_tone(tone);
}

void reset_screen(void) { set_video_mode(install_state.start_video_mode); }

void wait_for_key(void) {
  while (!kbhit()) {
  }
  read_key(&install_state.key);
}

void reset_install_state(void) { install_state = InstallState{}; }
