// Drawing the sample scene: a dithered sky of five bands, a sun with a
// halo, drifting clouds, two ranges of hills, a sea with rolling wave
// crests and the sun's reflection, and a boat with a sail. Everything is
// integer arithmetic on colour numbers; the two palettes give day and dusk.
#include "apps/frames/sample.h"

#include <cstdio>

#include "apps/frame_files/frame_file.h"
#include "apps/frames/encoder.h"

namespace frames {
namespace {

constexpr int width = 640, height = 480;
constexpr int horizon = 300;
constexpr int dusk_from = 14;

// Colour numbers of the scene.
enum Colour : uint8_t {
  sky_top = 0,  // sky bands 0 to 4, darkest at the top
  sky_low = 4,
  sun = 5,
  halo = 6,
  far_hills = 7,
  near_hills = 8,
  sea = 9,
  crest = 10,
  hull = 11,
  sail = 12,
  cloud = 13,
  cloud_shade = 14,
  bright = 15,
};

// Red, green and blue (0 to 63) of each colour, by day and at dusk.
constexpr uint8_t day[frame::palette_bytes] = {
    10, 24, 52, 14, 30, 56, 20, 37, 60, 29, 45, 62, 42, 53, 63, 63, 60, 32, 63, 54, 40, 22, 38, 30,
    10, 27, 15, 6,  20, 40, 26, 46, 59, 38, 20, 9,  62, 62, 57, 60, 61, 63, 45, 48, 55, 63, 63, 63};
constexpr uint8_t dusk[frame::palette_bytes] = {
    8,  5, 20, 20, 8, 31, 40, 14, 32, 56, 25, 22, 63, 41, 14, 63, 29, 8,  63, 45, 20, 25, 12, 25,
    10, 4, 13, 12, 7, 21, 52, 30, 20, 17, 8,  6,  60, 42, 30, 56, 32, 36, 34, 17, 28, 63, 62, 48};

// sin(2 pi i / 64) x 1024 from a quarter table.
int sine(int i) {
  static const int quarter[17] = {0,   100, 200, 297, 392, 483,  569,  650, 724,
                                  792, 851, 903, 946, 980, 1004, 1019, 1024};
  i &= 63;
  if (i < 16) return quarter[i];
  if (i < 32) return quarter[32 - i];
  if (i < 48) return -quarter[i - 32];
  return -quarter[64 - i];
}

// The 4x4 ordered-dither thresholds, 0 to 15.
int bayer(int x, int y) {
  static const int matrix[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return matrix[y & 3][x & 3];
}

class Canvas {
 public:
  explicit Canvas(Picture16& picture) : p_(picture) {}
  void put(int x, int y, uint8_t c) {
    if (x >= 0 && x < width && y >= 0 && y < height) p_.pixels[size_t(y) * width + x] = c;
  }
  uint8_t at(int x, int y) const { return p_.pixels[size_t(y) * width + x]; }
  void disc(int cx, int cy, int r, uint8_t c, int clip_below = height) {
    for (int y = cy - r; y <= cy + r; ++y)
      for (int x = cx - r; x <= cx + r; ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r && y < clip_below) put(x, y, c);
  }

 private:
  Picture16& p_;
};

void draw_sky(Canvas& c) {
  for (int y = 0; y < horizon; ++y) {
    // Five bands with a dithered step between each two.
    const int t = y * (sky_low + 1) * 16 / horizon;
    const int band = t / 16, fraction = t % 16;
    for (int x = 0; x < width; ++x) {
      int colour = band + (bayer(x, y) < fraction ? 1 : 0);
      if (colour > sky_low) colour = sky_low;
      c.put(x, y, static_cast<uint8_t>(colour));
    }
  }
}

void draw_sun(Canvas& c, int k) {
  // Down along an arc towards the horizon, behind the hills at the end.
  const int cx = 470 - 3 * k, cy = 90 + 9 * k;
  const int r = 34;
  for (int y = cy - r - 14; y <= cy + r + 14; ++y) {
    for (int x = cx - r - 14; x <= cx + r + 14; ++x) {
      if (y >= horizon) continue;
      const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
      if (d2 <= r * r)
        c.put(x, y, sun);
      else if (d2 <= (r + 6) * (r + 6))
        c.put(x, y, halo);
      else if (d2 <= (r + 14) * (r + 14) && bayer(x, y) < 6)
        c.put(x, y, halo);
    }
  }
}

void draw_cloud(Canvas& c, int cx, int cy) {
  struct Puff {
    int dx, dy, r;
  };
  static const Puff puffs[] = {{0, 0, 22}, {-28, 8, 16}, {28, 6, 18}, {-10, -12, 16}, {14, -10, 14}};
  for (const Puff& p : puffs) c.disc(cx + p.dx, cy + p.dy + 4, p.r, cloud_shade);
  for (const Puff& p : puffs) c.disc(cx + p.dx, cy + p.dy, p.r, cloud);
}

void draw_hills(Canvas& c) {
  for (int x = 0; x < width; ++x) {
    const int far_top = horizon - 34 - (sine(x / 5) * 18 + sine(x / 2 + 9) * 6) / 1024;
    for (int y = far_top; y < horizon; ++y) c.put(x, y, far_hills);
    // The near hills rise on the left and fall away to the water.
    const int rise = 150 - x / 2;
    if (rise > 0) {
      const int near_top = horizon - rise / 2 - sine(x / 3 + 20) * 10 / 1024;
      for (int y = near_top; y < horizon + 8 && y < height; ++y) c.put(x, y, near_hills);
    }
  }
}

void draw_sea(Canvas& c, int k) {
  for (int y = horizon; y < height; ++y) {
    const int row = y - horizon;
    for (int x = 0; x < width; ++x)
      if (c.at(x, y) != near_hills) c.put(x, y, sea);
    // Crests every few rows, further apart and longer towards the viewer,
    // rolling to the left.
    const int spacing = 6 + row / 12;
    if (row % spacing != 0) continue;
    const int length = 10 + row / 4, period = 48 + row / 2;
    const int shift = (k * (4 + row / 20) + row * 13) % period;
    for (int x = 0; x < width; ++x)
      if ((x + shift) % period < length && c.at(x, y) == sea) c.put(x, y, crest);
  }
}

void draw_reflection(Canvas& c, int k) {
  const int cx = 470 - 3 * k;
  for (int y = horizon + 2; y < height; y += 3) {
    const int half = 6 + (y - horizon) / 6;
    const int wobble = sine(y + 3 * k) * 5 / 1024;
    for (int x = cx - half + wobble; x <= cx + half + wobble; ++x)
      if (x >= 0 && x < width && c.at(x, y) != near_hills && ((x + y) & 3) != 0) c.put(x, y, halo);
  }
}

void draw_boat(Canvas& c, int k) {
  const int x0 = 40 + 20 * k;
  const int bob = sine(k * 11) * 3 / 1024;
  const int deck = 372 + bob;
  // Hull: a trapezoid, wider at the deck.
  for (int y = deck; y < deck + 14; ++y) {
    const int inset = (y - deck) * 2;
    for (int x = x0 + inset; x < x0 + 90 - inset / 2; ++x) c.put(x, y, hull);
  }
  // Mast and sail.
  for (int y = deck - 70; y < deck; ++y) c.put(x0 + 40, y, hull);
  for (int y = deck - 66; y < deck - 4; ++y) {
    const int span = (y - (deck - 66)) * 38 / 62;
    for (int x = x0 + 42; x <= x0 + 42 + span; ++x) c.put(x, y, sail);
    const int jib = (y - (deck - 66)) * 20 / 62;
    for (int x = x0 + 38 - jib; x < x0 + 39; ++x) c.put(x, y, sail);
  }
  // A pennant at the top of the mast, flapping.
  for (int i = 0; i < 10; ++i) c.put(x0 + 41 + i, deck - 70 + (i * (k & 1 ? 1 : -1)) / 4, bright);
}

void draw_stars(Canvas& c, int k) {
  // At dusk the first stars come out in the darkest band.
  uint32_t seed = 12345;
  const int shown = (k - dusk_from + 1) * 4;
  for (int i = 0; i < shown && i < 60; ++i) {
    seed = seed * 1103515245u + 12345u;
    const int x = static_cast<int>((seed >> 8) % width);
    seed = seed * 1103515245u + 12345u;
    const int y = static_cast<int>((seed >> 8) % 70);
    if (c.at(x, y) == sky_top) c.put(x, y, bright);
  }
}

}  // namespace

bool sample_frame_is_full(int k) { return k == 0 || k == dusk_from; }

Picture16 sample_picture(int k) {
  Picture16 picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.assign(size_t(width) * height, sky_top);
  const uint8_t* palette = k < dusk_from ? day : dusk;
  for (size_t i = 0; i < picture.palette.size(); ++i) picture.palette[i] = palette[i];
  Canvas c(picture);
  draw_sky(c);
  if (k >= dusk_from) draw_stars(c, k);
  draw_sun(c, k);
  draw_cloud(c, 80 + 7 * k, 70);
  draw_cloud(c, 330 + 5 * k, 130);
  draw_cloud(c, -60 + 9 * k, 200);
  draw_hills(c);
  draw_sea(c, k);
  draw_reflection(c, k);
  draw_boat(c, k);
  return picture;
}

std::vector<std::vector<uint8_t>> sample_frames(int count) {
  std::vector<std::vector<uint8_t>> frames;
  Picture16 previous;
  for (int k = 0; k < count && k < sample_frame_count; ++k) {
    Picture16 picture = sample_picture(k);
    frames.push_back(sample_frame_is_full(k) ? encode_full_frame(picture)
                                             : encode_delta_frame(previous, picture));
    previous = std::move(picture);
  }
  return frames;
}

std::string sample_file_name(int k) {
  char name[16];
  std::snprintf(name, sizeof name, "SHOT_%03d.SNP", k);
  return name;
}

bool write_sample(const std::string& dir, bool pictures, std::string& error) {
  const auto frames = sample_frames();
  for (int k = 0; k < sample_frame_count; ++k) {
    const std::string path = dir + "/" + sample_file_name(k);
    if (!write_frame_file(path, frames[k], error)) return false;
    if (pictures) {
      std::string png = path.substr(0, path.size() - 3) + "PNG";
      if (!write_indexed_png(png, sample_picture(k), error)) return false;
    }
  }
  return true;
}

}  // namespace frames
