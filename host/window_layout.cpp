// Scaling and letterboxing of the picture in the window.
#include "host/window_layout.h"

#include <algorithm>
#include <cmath>

namespace host {

int whole_scale(int picture_width, int picture_height, int area_width, int area_height) {
  if (picture_width <= 0 || picture_height <= 0) return 1;
  return std::max(1, std::min(area_width / picture_width, area_height / picture_height));
}

ViewRect letterbox(int picture_width, int picture_height, int window_width, int window_height) {
  ViewRect view;
  if (picture_width <= 0 || picture_height <= 0 || window_width <= 0 || window_height <= 0)
    return view;
  const int factor = std::min(window_width / picture_width, window_height / picture_height);
  if (factor >= 1) {
    view.width = picture_width * factor;
    view.height = picture_height * factor;
  } else {
    // Smaller than the picture: shrink to fit, keeping the aspect.
    const double scale = std::min(static_cast<double>(window_width) / picture_width,
                                  static_cast<double>(window_height) / picture_height);
    view.width = std::clamp(static_cast<int>(std::lround(picture_width * scale)), 1, window_width);
    view.height =
        std::clamp(static_cast<int>(std::lround(picture_height * scale)), 1, window_height);
  }
  view.x = (window_width - view.width) / 2;
  view.y = (window_height - view.height) / 2;
  return view;
}

void window_point(const ViewRect& view, int picture_width, int picture_height, int px, int py,
                  int& wx, int& wy) {
  wx = view.x + static_cast<int>((2LL * px + 1) * view.width / (2LL * picture_width));
  wy = view.y + static_cast<int>((2LL * py + 1) * view.height / (2LL * picture_height));
}

}  // namespace host
