// Where the picture goes in the window: the largest whole scale factor that
// fits, centred with black borders (a smaller window scales it down, aspect
// kept).
#pragma once

namespace host {

struct ViewRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const ViewRect&) const = default;
};

// The largest whole factor by which a picture fits into the area; at least 1.
int whole_scale(int picture_width, int picture_height, int area_width, int area_height);

// The picture's place in a window of the given size.
ViewRect letterbox(int picture_width, int picture_height, int window_width, int window_height);

// The window pixel that shows the centre of picture pixel (px, py).
void window_point(const ViewRect& view, int picture_width, int picture_height, int px, int py,
                  int& wx, int& wy);

}  // namespace host
