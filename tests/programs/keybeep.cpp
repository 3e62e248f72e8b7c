// A small DOS program for the host's end-to-end tests: prints a line,
// calibrates the speed, then echoes the code of every key it reads (and a
// character of the upper half itself), beeps (tone 2) on 'b', sets the
// graphics mode on 'g' and the text mode on 't', and ends on 'q'.
#include <cstdio>

#include "console/keys.h"
#include "console/tones.h"
#include "host/runner.h"
#include "pc/dos_process.h"
#include "pc/dos_regs.h"

namespace {

void set_mode(unsigned char mode) {
  REGS regs{};
  regs.h.ah = 0x00;
  regs.h.al = mode;
  int86(0x10, &regs, &regs);
}

int keybeep(void) {
  std::printf("keybeep ready\n");
  calibrate_speed();
  for (;;) {
    int16_t code = 0;
    const int16_t extended = read_key(&code);
    if (!extended && code >= 128)
      std::printf("key %d %c\n", code, code);  // the character itself, as the console shows it
    else
      std::printf("key %d%s\n", code, extended ? " ext" : "");
    if (extended) continue;
    switch (code) {
      case 'b':
        play_tone(tone_refusal);
        break;
      case 'g':
        set_mode(0x12);
        break;
      case 't':
        set_mode(0x03);
        break;
      case 'q':
        std::printf("bye\n");
        dos_exit(0);
      default:
        break;
    }
  }
}

}  // namespace

// Its tests end it with q and wait for it to end: no last screen is kept.
int main(int argc, char** argv) {
  return host::run_program(argc, argv, keybeep, nullptr, host::LastScreen::close);
}
