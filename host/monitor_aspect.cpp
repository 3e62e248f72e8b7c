// Stretching the 350-line pictures to the monitor's 480 by repeating lines.
#include "host/monitor_aspect.h"

#include <algorithm>

namespace host {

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

}  // namespace host
