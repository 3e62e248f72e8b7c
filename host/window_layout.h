// Where the picture goes in the window and how it is scaled there: it
// always fills the window's limiting side with the aspect the monitor gave
// it (its own, but 350 lines as high as 480: monitor_aspect.h), centred
// with black borders on the other. A whole scale factor is drawn with whole
// pixels; any other size sharply: whole pixels up to the next whole factor
// on each side, then one smooth step down.
#pragma once

namespace host {

struct ViewRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const ViewRect&) const = default;
};

// The largest whole factor by which a picture fits into the area; at least 1.
int whole_scale(int picture_width, int picture_height, int area_width, int area_height);

// The picture's place in a window of the given size: as large as fits with
// the aspect the monitor gave the picture, centred.
ViewRect letterbox(int picture_width, int picture_height, int window_width, int window_height);

struct ScalePlan {
  ViewRect view;  // where the picture goes (letterbox)
  // The whole factor the picture is first drawn at with whole pixels,
  // across and down (the same but for a picture of 350 lines).
  int whole_factor = 1;
  // Whether that is then smoothed down (or up) to the view's size; false
  // when the view is exactly the picture at the whole factor.
  bool smooth = false;
  int whole_factor_down = 1;
  bool operator==(const ScalePlan&) const = default;
};

ScalePlan scale_plan(int picture_width, int picture_height, int window_width, int window_height);

// The window pixel that shows the centre of picture pixel (px, py).
void window_point(const ViewRect& view, int picture_width, int picture_height, int px, int py, int& wx,
                  int& wy);

// The picture pixel shown at window pixel (wx, wy); false outside the view.
bool picture_point(const ViewRect& view, int picture_width, int picture_height, int wx, int wy, int& px,
                   int& py);

}  // namespace host
