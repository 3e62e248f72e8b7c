// A picture of any size placed in a frame of 640x480 or 640x350, as large
// as it goes with its aspect kept as the monitor shows the frame (350 lines
// fill the height of 480), centred, with borders.
#pragma once
#include <cstdint>

#include "pc/screen_render.h"

namespace frames {

// How the picture is resampled: `exact` takes each pixel of the frame
// from the one picture pixel under its centre, so no new colour appears
// (for pictures of few colours); otherwise each pixel of the frame is the
// average of the picture's pixels it covers, by area.
enum class Resampling { exact, by_area };

// The picture in a frame of 640 x `lines`, borders in `border` (0xRRGGBB).
// A picture of exactly the frame's size is taken pixel for pixel.
pc::Picture fit_picture(const pc::Picture& picture, int lines, Resampling resampling, uint32_t border);

}  // namespace frames
