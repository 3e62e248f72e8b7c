// Fitting a picture into a frame: the size on the monitor, the lines that
// stand for it, and resampling by area or by the pixel under each centre.
#include "apps/frames/fit_picture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "frame/frame_format.h"

namespace frames {
namespace {

// The monitor shows a frame 640x480 whatever its lines.
constexpr int shown_width = 640, shown_height = 480;

// The picture pixels output pixel `i` of `out` covers, out of `in`, with
// the share of each.
struct Cover {
  int first = 0;
  std::vector<double> shares;
};
std::vector<Cover> covers(int in, int out) {
  std::vector<Cover> result(static_cast<size_t>(out));
  const double step = double(in) / out;
  for (int i = 0; i < out; ++i) {
    const double from = i * step, to = (i + 1) * step;
    Cover& c = result[size_t(i)];
    c.first = static_cast<int>(std::floor(from));
    for (int p = c.first; p < in && p < to; ++p)
      c.shares.push_back(std::max(0.0, std::min(to, double(p + 1)) - std::max(from, double(p))) / step);
  }
  return result;
}

// Row by row of the frame: each picture row it covers is resampled across
// and added in with its share, so only one row is held.
void by_area(const pc::Picture& in, int width, int height, std::vector<uint32_t>& out) {
  const std::vector<Cover> across = covers(in.width, width), down = covers(in.height, height);
  std::vector<double> sum(size_t(width) * 3);
  out.resize(size_t(width) * height);
  for (int y = 0; y < height; ++y) {
    std::fill(sum.begin(), sum.end(), 0.0);
    const Cover& rows = down[size_t(y)];
    for (size_t r = 0; r < rows.shares.size(); ++r) {
      const uint32_t* src = in.rgb.data() + size_t(rows.first + int(r)) * in.width;
      for (int x = 0; x < width; ++x) {
        const Cover& c = across[size_t(x)];
        double* s = sum.data() + size_t(x) * 3;
        for (size_t k = 0; k < c.shares.size(); ++k) {
          const uint32_t p = src[c.first + int(k)];
          const double share = rows.shares[r] * c.shares[k];
          s[0] += share * double(p >> 16 & 0xFF);
          s[1] += share * double(p >> 8 & 0xFF);
          s[2] += share * double(p & 0xFF);
        }
      }
    }
    for (int x = 0; x < width; ++x) {
      uint32_t rgb = 0;
      for (int j = 0; j < 3; ++j)
        rgb = rgb << 8 | static_cast<uint32_t>(std::clamp(std::lround(sum[size_t(x) * 3 + j]), 0L, 255L));
      out[size_t(y) * width + x] = rgb;
    }
  }
}

void exact(const pc::Picture& in, int width, int height, std::vector<uint32_t>& out) {
  out.resize(size_t(width) * height);
  for (int y = 0; y < height; ++y) {
    const int sy = static_cast<int>((2 * int64_t(y) + 1) * in.height / (2 * int64_t(height)));
    for (int x = 0; x < width; ++x) {
      const int sx = static_cast<int>((2 * int64_t(x) + 1) * in.width / (2 * int64_t(width)));
      out[size_t(y) * width + x] = in.rgb[size_t(sy) * in.width + sx];
    }
  }
}

}  // namespace

pc::Picture fit_picture(const pc::Picture& picture, int lines, Resampling resampling, uint32_t border) {
  pc::Picture frame;
  frame.width = frame::picture_width;
  frame.height = lines;
  if (picture.width == frame.width && picture.height == lines) {
    frame.rgb = picture.rgb;
    return frame;
  }
  frame.rgb.assign(size_t(frame.width) * lines, border);
  // The size on the monitor, then the frame's lines for that height.
  const double scale = std::min(double(shown_width) / picture.width, double(shown_height) / picture.height);
  const int width = std::clamp(static_cast<int>(std::lround(picture.width * scale)), 1, shown_width);
  const int shown = std::clamp(static_cast<int>(std::lround(picture.height * scale)), 1, shown_height);
  const int height =
      std::clamp(static_cast<int>(std::lround(double(shown) * lines / shown_height)), 1, lines);
  std::vector<uint32_t> pixels;
  if (resampling == Resampling::exact)
    exact(picture, width, height, pixels);
  else
    by_area(picture, width, height, pixels);
  const int left = (frame.width - width) / 2, top = (lines - height) / 2;
  for (int y = 0; y < height; ++y)
    std::copy_n(pixels.begin() + ptrdiff_t(y) * width, width,
                frame.rgb.begin() + ptrdiff_t(top + y) * frame.width + left);
  return frame;
}

}  // namespace frames
