// Frame files on the emulated PC, for the tools that draw them: the frame
// as the module is handed it, a file read and checked before it is drawn,
// and a frame file drawn on a fresh PC.
#pragma once
#include <string>

#include "apps/frame_files/frame_check.h"
#include "apps/frame_files/frame_file.h"
#include "pc/far_pointer.h"

namespace frames {

// The frame as the module draws it: a full frame from its first byte, a
// delta frame's delta part at the offset its tag 0x104 gives.
FarPtr draw_pointer(const FrameFile& file, const FrameLayout& layout);

// Reads the frame file at `path` and checks that it is a frame the module
// can draw; false with a message naming the file in `error`.
bool read_showable_frame(const std::string& path, FrameFile& file, FrameLayout& layout, std::string& error);

// Sets the write state back (code 18) and draws the frame (32) over what
// the screen holds.
void draw_frame(const FrameFile& file, const FrameLayout& layout);

// Resets the PC and the module, then sets the frame's mode and palette
// (code 16), clears the screen (17) and draws the frame (32; a delta over
// the cleared screen). The caller may then change colours and take the
// picture with pc::render_screen. False with a message for a file that
// cannot be read or is not a frame.
bool draw_frame_file(const std::string& path, std::string& error);

}  // namespace frames
