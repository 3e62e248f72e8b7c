// Drawing frame files through the frame module, as any program would call
// it.
#include "apps/frame_files/frame_drawing.h"

#include "frame/frame_display.h"
#include "pc/machine.h"

namespace frames {

// The layout must come from check_frame on this same file, since its plane_data is an offset into
// the file's bytes.
FarPtr draw_pointer(const FrameFile& file, const FrameLayout& layout) {
  if (layout.kind == frame::kind_delta) return far_offset(file.far(), layout.plane_data);
  return file.far();
}

bool read_showable_frame(const std::string& path, FrameFile& file, FrameLayout& layout, std::string& error) {
  if (!read_frame_file(path, file, error)) return false;
  std::string problem;
  if (!check_frame(file.bytes, layout, problem)) {
    error = path + " is not a frame the tool can show: " + problem;
    return false;
  }
  return true;
}

// The reset is handed the file's start for both kinds of frame; only the draw takes the delta
// part.
void draw_frame(const FrameFile& file, const FrameLayout& layout) {
  frame_display(file.far(), frame::code_reset_write);
  frame_display(draw_pointer(file, layout), frame::code_draw_replace);
}

bool draw_frame_file(const std::string& path, std::string& error) {
  FrameFile file;
  FrameLayout layout;
  if (!read_showable_frame(path, file, layout, error)) return false;
  pc::machine().reset();
  frame_display_reset();
  // Mode and clear also take the file's start, even for a delta, and come before the draw so that
  // the picture lands on an empty screen.
  frame_display(file.far(), frame::code_set_mode);
  frame_display(file.far(), frame::code_clear);
  draw_frame(file, layout);
  return true;
}

}  // namespace frames
