// Scaling and letterboxing of the picture in the window.
#include "host/window_layout.h"

#include <algorithm>

#include "host/monitor_aspect.h"

namespace host {

int whole_scale(int picture_width, int picture_height, int area_width, int area_height) {
  if (picture_width <= 0 || picture_height <= 0) return 1;
  return std::max(1, std::min(area_width / picture_width, area_height / picture_height));
}

ViewRect letterbox(int picture_width, int picture_height, int window_width, int window_height) {
  ViewRect view;
  if (picture_width <= 0 || picture_height <= 0 || window_width <= 0 || window_height <= 0) return view;
  // Integer arithmetic, rounded to the nearest pixel: the limiting side is
  // filled exactly, the other follows the picture's aspect on the monitor.
  const long long pw = picture_width, ph = monitor_height(picture_height);
  if (window_width * ph <= window_height * pw) {
    view.width = window_width;
    view.height = static_cast<int>((2 * window_width * ph + pw) / (2 * pw));
  } else {
    view.height = window_height;
    view.width = static_cast<int>((2 * window_height * pw + ph) / (2 * ph));
  }
  view.width = std::clamp(view.width, 1, window_width);
  view.height = std::clamp(view.height, 1, window_height);
  view.x = (window_width - view.width) / 2;
  view.y = (window_height - view.height) / 2;
  return view;
}

ScalePlan scale_plan(int picture_width, int picture_height, int window_width, int window_height) {
  ScalePlan plan;
  plan.view = letterbox(picture_width, picture_height, window_width, window_height);
  if (picture_width <= 0 || picture_height <= 0 || plan.view.width <= 0) return plan;
  const int factor = plan.view.width / picture_width;
  const int factor_down = plan.view.height / picture_height;
  if (factor >= 1 && factor == factor_down && plan.view.width == factor * picture_width &&
      plan.view.height == factor * picture_height) {
    plan.whole_factor = plan.whole_factor_down = factor;
    return plan;
  }
  // Up to the next whole factor on each side (none below 1), so each
  // picture pixel is a block of whole pixels before the smoothing takes it
  // to the view's size; a side already at a whole factor keeps it.
  const auto next = [](int view, int picture, int whole) {
    return view == whole * picture ? whole : whole + 1;
  };
  plan.whole_factor = std::max(1, next(plan.view.width, picture_width, factor));
  plan.whole_factor_down = std::max(1, next(plan.view.height, picture_height, factor_down));
  if (monitor_height(picture_height) == picture_height) {
    // Square pixels: one factor for both sides, as the smoothing keeps them square.
    plan.whole_factor = plan.whole_factor_down = std::max(1, factor + 1);
  }
  plan.smooth = true;
  return plan;
}

void window_point(const ViewRect& view, int picture_width, int picture_height, int px, int py, int& wx,
                  int& wy) {
  wx = view.x + static_cast<int>((2LL * px + 1) * view.width / (2LL * picture_width));
  wy = view.y + static_cast<int>((2LL * py + 1) * view.height / (2LL * picture_height));
}

bool picture_point(const ViewRect& view, int picture_width, int picture_height, int wx, int wy, int& px,
                   int& py) {
  if (view.width <= 0 || view.height <= 0) return false;
  if (wx < view.x || wy < view.y || wx >= view.x + view.width || wy >= view.y + view.height) return false;
  // The picture pixel under the window pixel's centre.
  px = static_cast<int>((2LL * (wx - view.x) + 1) * picture_width / (2LL * view.width));
  py = static_cast<int>((2LL * (wy - view.y) + 1) * picture_height / (2LL * view.height));
  return true;
}

}  // namespace host
