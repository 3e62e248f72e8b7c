// What the frame tool does on the emulated PC: calling the module code by
// code (`frames call`), showing frames one key at a time (`frames show`),
// playing a sequence at a steady rate (`frames play`), and drawing a frame
// file on a fresh PC for other tools.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "apps/frames/frame_check.h"
#include "apps/frames/frame_file.h"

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

// The frame as the module draws it: a full frame from its first byte, a
// delta frame's delta part at the offset its tag 0x104 gives.
FarPtr draw_pointer(const FrameFile& file, const FrameLayout& layout);

// Reads the frame file at `path` and checks that it is a frame the module
// can draw; false with a message naming the file in `error`.
bool read_showable_frame(const std::string& path, FrameFile& file, FrameLayout& layout, std::string& error);

// Resets the PC and the module, then sets the frame's mode and palette
// (code 16), clears the screen (17) and draws the frame (32; a delta over
// the cleared screen). The caller may then change colours and take the
// picture with pc::render_screen. False with a message for a file that
// cannot be read or is not a frame.
bool draw_frame_file(const std::string& path, std::string& error);

}  // namespace frames
