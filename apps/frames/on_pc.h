// What the frame tool does on the emulated PC: calling the module code by
// code (`frames call`), showing frames one key at a time (`frames show`)
// and playing a sequence at a steady rate (`frames play`).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "apps/frame_files/frame_check.h"
#include "apps/frame_files/frame_drawing.h"
#include "apps/frame_files/frame_file.h"

namespace frames {

// One call of `frames call`: the module is handed `file` from byte
// `offset` on, with function code `code`.
struct CallStep {
  size_t file = 0;
  uint32_t offset = 0;
  uint16_t code = 0;
};

// What the programs below work on, set before the PC runs them.
struct Session {
  std::vector<FrameFile> files;
  std::vector<FrameLayout> layouts;  // show and play: each file checked
  std::vector<CallStep> calls;
  int fps = 10;
};

extern Session session;

// The programs, run by host::run_program.
int call_program(void);
int show_program(void);
int play_program(void);

// The play of session.files as `play` shows it, frame by frame: while it
// lasts the palette companion's frame table holds the files, and the first
// frame's mode and palette are set; show(k) draws frame k over the one
// before, its palette followed.
class Play {
 public:
  Play();
  ~Play();
  Play(const Play&) = delete;
  Play& operator=(const Play&) = delete;
  void show(size_t k);
  size_t frames() const { return table_.size(); }

 private:
  std::vector<FarPtr> table_;
};

}  // namespace frames
