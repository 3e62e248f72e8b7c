// Stretching the 350-line pictures to the monitor's 480 by repeating lines.
#include "host/monitor_aspect.h"

#include <algorithm>

namespace host {

// Fits finished pictures to a monitor or window by copying whole pixels. The framing function
// first runs its input through the monitor stretch, then enlarges and centres the result.
int monitor_height(int height) { return height == stretched_lines ? monitor_lines : height; }

pc::Picture monitor_picture(const pc::Picture& picture) {
  if (picture.height != stretched_lines) return picture;
  pc::Picture shown;
  shown.width = picture.width;
  shown.height = monitor_lines;
  shown.rgb.resize(size_t(shown.width) * shown.height);
  for (int y = 0; y < monitor_lines; ++y) {
    const int from = (2 * y + 1) * stretched_lines / (2 * monitor_lines);
    std::copy_n(picture.rgb.begin() + ptrdiff_t(from) * picture.width, picture.width,
                shown.rgb.begin() + ptrdiff_t(y) * shown.width);
  }
  return shown;
}

pc::Picture framed_picture(const pc::Picture& picture, int width, int height) {
  const pc::Picture shown = monitor_picture(picture);
  pc::Picture framed;
  framed.width = width;
  framed.height = height;
  framed.rgb.assign(size_t(width) * height, 0);
  if (shown.width <= 0 || shown.height <= 0) return framed;
  // A window smaller than the picture still gets scale 1; the offsets turn negative and the edges
  // are cut off evenly.
  const int scale = std::max(1, std::min(width / shown.width, height / shown.height));
  const int left = (width - shown.width * scale) / 2, top = (height - shown.height * scale) / 2;
  for (int y = 0; y < height; ++y) {
    const int sy = y - top;
    if (sy < 0 || sy >= shown.height * scale) continue;
    for (int x = 0; x < width; ++x) {
      const int sx = x - left;
      if (sx < 0 || sx >= shown.width * scale) continue;
      framed.rgb[size_t(y) * width + x] = shown.rgb[size_t(sy / scale) * shown.width + sx / scale];
    }
  }
  return framed;
}

}  // namespace host
