// The search for five-decimal hue, lightness and saturation that give a
// 6-bit colour through hlsdac.
#include "apps/tinta_palette/inversion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "palfile/register_line.h"

namespace tinta_palette {
namespace {

constexpr int red = 0, green = 1, blue = 2;
constexpr int top = 63;
// The register the search programs; any register would do.
constexpr int16_t probe_register = 1;

// The six stretches of the colour wheel between its corners: which
// component is largest, which smallest, and which lies between and whether
// it rises or falls with the hue there.
struct Sector {
  int largest, middle, smallest;
  bool rising;
};
constexpr std::array<Sector, 6> sectors = {{
    {blue, green, red, true},   // blue to cyan
    {green, blue, red, false},  // cyan to green
    {green, red, blue, true},   // green to yellow
    {red, green, blue, false},  // yellow to red
    {red, blue, green, true},   // red to magenta
    {blue, red, green, false},  // magenta to blue
}};

int component(const Rgb6& c, int which) { return which == red ? c.r : which == green ? c.g : c.b; }

// The middle component's share between the smallest and the largest, f,
// becomes a grid hue in sector `s`.
int32_t grid_hue(int s, bool rising, double f) {
  const double hue = rising ? (s + f) / 6.0 : (s + 1 - f) / 6.0;
  return static_cast<int32_t>(std::lround(std::clamp(hue, 0.0, 1.0) * grid_steps));
}

// In the model without rounding f = (mid − min) / (63·L − min); the middle
// and smallest components are known to their truncation, so f lies between
// these bounds, widened a little for the routine's rounding.
constexpr double share_margin = 0.0006;

}  // namespace

const char* why_out_of_reach(Rgb6 c) {
  if (c.r == top) return "red never reaches 63";
  if (c.b == top && c.r > c.g) return "blue reaches 63 only where green is at least red";
  if (c.g == top && c.b == top && c.r < top - 1)
    return "green and blue are 63 together only at hue 1/6 exactly";
  return nullptr;
}

float grid_value(int32_t k) {
  char text[16];
  std::snprintf(text, sizeof text, "%d.%05d", static_cast<int>(k / grid_steps),
                static_cast<int>(k % grid_steps));
  float v = 0.0f;
  read_decimal(text, &v);
  return v;
}

Inverter::Inverter() : grid_(grid_steps + 1) {
  for (int32_t k = 0; k <= grid_steps; ++k) grid_[k] = grid_value(k);
}

Rgb6 Inverter::colour(int32_t lightness, int32_t hue, int32_t saturation) {
  ++probes_;
  Rgb6 shown;
  run_hlsdac(probe_register, grid_[lightness], grid_[hue], grid_[saturation], &shown);
  return shown;
}

bool Inverter::reaches_top(int c, int32_t k) {
  if (top_.empty()) {
    top_.resize(grid_steps + 1);
    for (int32_t h = 0; h <= grid_steps; ++h) top_[h] = colour(grid_steps, h, 0);
  }
  return component(top_[k], c) == top;
}

bool Inverter::solve_saturation(Rgb6 target, int32_t lightness, int32_t hue, int32_t& saturation) {
  auto all_at_most = [&](const Rgb6& c) { return c.r <= target.r && c.g <= target.g && c.b <= target.b; };
  auto all_at_least = [&](const Rgb6& c) { return c.r >= target.r && c.g >= target.g && c.b >= target.b; };
  if (same_colour(colour(lightness, hue, saturation), target)) return true;
  if (!all_at_least(colour(lightness, hue, 0)) || !all_at_most(colour(lightness, hue, grid_steps)))
    return false;
  // The first saturation at which no component is above the target ...
  int32_t a = 0, b = grid_steps;
  while (a < b) {
    const int32_t m = a + (b - a) / 2;
    if (all_at_most(colour(lightness, hue, m)))
      b = m;
    else
      a = m + 1;
  }
  const int32_t low = a;
  // ... and the last at which none is below it.
  a = 0;
  b = grid_steps;
  while (a < b) {
    const int32_t m = a + (b - a + 1) / 2;
    if (all_at_least(colour(lightness, hue, m)))
      a = m;
    else
      b = m - 1;
  }
  const int32_t high = a;
  if (low > high) return false;
  saturation = low + (high - low) / 2;
  return true;
}

bool Inverter::search(Rgb6 target, int32_t lightness, GridHls& found) {
  const double full = static_cast<double>(grid_[lightness]) * top;
  for (size_t s = 0; s < sectors.size(); ++s) {
    const Sector& sector = sectors[s];
    const int high = component(target, sector.largest);
    const int mid = component(target, sector.middle);
    const int low = component(target, sector.smallest);
    if (!(high >= mid && mid >= low)) continue;

    // Saturation and the middle component's share aimed at the middle of
    // the values that truncate to the target.
    const double rest = std::clamp((low + 0.5) / full, 0.0, 1.0);  // 1 − S
    const double saturation = 1.0 - rest;
    const double share =
        saturation > 0 ? std::clamp(((mid + 0.5) / full - rest) / saturation, 0.0, 1.0) : 0.5;
    const int32_t guess_saturation = static_cast<int32_t>(std::lround(saturation * grid_steps));

    const double below = full - (low + 1);
    const double share_low = below > 0 ? std::clamp((mid - (low + 1)) / below, 0.0, 1.0) : 0.0;
    const double above = full - low;
    const double share_high = above > 0 ? std::clamp((mid + 1 - low) / above, 0.0, 1.0) : 1.0;
    int32_t first = grid_hue(static_cast<int>(s), sector.rising, std::max(share_low - share_margin, 0.0));
    int32_t last = grid_hue(static_cast<int>(s), sector.rising, std::min(share_high + share_margin, 1.0));
    if (first > last) std::swap(first, last);
    const int32_t start = std::clamp(grid_hue(static_cast<int>(s), sector.rising, share), first, last);

    // Components at 63 need a hue at which their ramp reaches 1.
    std::array<bool, 3> at_top = {target.r == top, target.g == top, target.b == top};
    auto hue_can_give = [&](int32_t k) {
      for (int c = 0; c < 3; ++c)
        if (at_top[c] && !reaches_top(c, k)) return false;
      return true;
    };

    auto gives_target = [&](int32_t k) {
      if (!hue_can_give(k)) return false;
      int32_t sat = guess_saturation;
      if (!solve_saturation(target, lightness, k, sat)) return false;
      found = {k, lightness, sat};
      return true;
    };
    // From the aimed hue outwards.
    for (int32_t step = 0; start + step <= last || start - step >= first; ++step) {
      if (start + step <= last && gives_target(start + step)) return true;
      if (step > 0 && start - step >= first && gives_target(start - step)) return true;
    }
  }
  return false;
}

bool Inverter::invert(Rgb6 target, GridHls& found) {
  const int largest = std::max({target.r, target.g, target.b});
  if (largest == 0) {
    found = {0, 0, 0};
    return true;
  }
  // 63·L must truncate to the largest component: L in [M/63, (M+1)/63).
  const int32_t first = static_cast<int32_t>(std::ceil(largest * static_cast<double>(grid_steps) / top));
  const int32_t last = std::min<int32_t>(
      grid_steps, static_cast<int32_t>(std::ceil((largest + 1) * static_cast<double>(grid_steps) / top)) - 1);
  const int32_t centre =
      std::clamp(static_cast<int32_t>(std::lround((largest + 0.5) * grid_steps / top)), first, last);
  // The middle of the range first; the others only if it gives nothing.
  std::vector<int32_t> tries = {centre};
  constexpr int spread = 8;
  for (int i = 0; i <= spread && last > first; ++i) {
    const int32_t l = first + static_cast<int32_t>((static_cast<int64_t>(last - first) * i) / spread);
    if (l != centre) tries.push_back(l);
  }
  for (int32_t l : tries) {
    if (search(target, l, found)) return true;
  }
  return false;
}

Rgb6 Inverter::nearest(Rgb6 target, GridHls& found) {
  if (invert(target, found)) return target;
  // Every colour below 63 in each component is reachable, so the nearest
  // lies within one step in each component.
  struct Offset {
    int dr, dg, db;
  };
  std::vector<Offset> offsets;
  for (int dr = -1; dr <= 1; ++dr)
    for (int dg = -1; dg <= 1; ++dg)
      for (int db = -1; db <= 1; ++db)
        if (dr || dg || db) offsets.push_back({dr, dg, db});
  std::stable_sort(offsets.begin(), offsets.end(), [](const Offset& a, const Offset& b) {
    return a.dr * a.dr + a.dg * a.dg + a.db * a.db < b.dr * b.dr + b.dg * b.dg + b.db * b.db;
  });
  for (const Offset& o : offsets) {
    const int r = target.r + o.dr, g = target.g + o.dg, b = target.b + o.db;
    if (r < 0 || g < 0 || b < 0 || r > top || g > top || b > top) continue;
    const Rgb6 candidate{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
    if (invert(candidate, found)) return candidate;
  }
  found = {0, 0, 0};
  return Rgb6{};
}

}  // namespace tinta_palette
