// Frames out as an animation (`frames export`): the frames of the session
// played on a fresh PC as `play` shows them, one pass, each picture as the
// monitor shows it, written as an animated GIF or a lossless animated WebP.
#pragma once
#include <cstdint>
#include <string>

#include "host/animation_writer.h"

namespace frames {

struct ExportRequest {
  std::string path;
  host::AnimationFormat format = host::AnimationFormat::gif;
  int fps = 10;
  int loops = 0;  // times the animation plays; 0 for ever
};

// Writes session.files (read and checked, all of one size) to the
// request's file; false with a message when it cannot be written.
bool export_animation(const ExportRequest& request, std::string& error);

}  // namespace frames
