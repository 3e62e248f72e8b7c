// Shared pieces of the console tests: typing keys into the PC's keyboard,
// recording the keys a program takes, counting beeps, and catching what the
// program writes to the host's standard output.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "pc/machine.h"
#include "tests/support/stdout_capture.h"

namespace console_test {

// Types `text` character by character (ordinary keys only).
inline void type(const std::string& text) {
  for (unsigned char c : text) pc::machine().keyboard.push_char(c);
}
inline void type_extended(uint8_t scan) { pc::machine().keyboard.push_extended(scan); }

struct KeyRecorder : pc::MachineObserver {
  std::vector<std::pair<int, bool>> keys;
  void key_taken(int code, bool extended) override { keys.emplace_back(code, extended); }
};

// Speaker stretches sounded at `divisor` since the machine was reset.
inline int stretches_of(uint16_t divisor) {
  int n = 0;
  for (const pc::SpeakerStretch& s : pc::machine().pit_speaker.stretches())
    if (s.divisor == divisor) ++n;
  return n;
}
// Tone 2 sounds two stretches of divisor 1331.
inline int refusal_beeps() { return stretches_of(1331) / 2; }

using support::StdoutCapture;

}  // namespace console_test
