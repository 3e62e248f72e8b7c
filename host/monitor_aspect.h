// Pictures as a monitor showed them: the 350 lines of the 640x350 modes
// filled the same height as the 480 of the 640x480 modes, so such a
// picture is shown 640x480, each line repeated once or twice.
#pragma once
#include "pc/screen_render.h"

namespace host {

constexpr int monitor_lines = 480;
constexpr int stretched_lines = 350;

// The height a picture of `height` lines is shown at.
int monitor_height(int height);

// `picture` as the monitor shows it: a picture of 350 lines stretched to
// 480 (line y shows line (y + 1/2) x 350 / 480 of it, so that every line
// is repeated once or twice and no colour is mixed), any other as it is.
pc::Picture monitor_picture(const pc::Picture& picture);

// `picture` as a window of `width` x `height` shows it: as the monitor
// shows it, then at the largest whole scale that fits (at least 1, every
// pixel a block of whole pixels), centred on black.
pc::Picture framed_picture(const pc::Picture& picture, int width, int height);

}  // namespace host
