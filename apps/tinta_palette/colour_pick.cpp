// k-medoids over a palette: a start by farthest points, then the swap of a
// picked colour for one left out that lowers the total distance most, until
// no swap lowers it. Each colour's nearest and second-nearest picked colours
// are kept, so a swap is weighed in one pass over the palette.
#include "apps/tinta_palette/colour_pick.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace tinta_palette {
namespace {

struct Lab {
  double l = 0, a = 0, b = 0;
};

double linear(uint8_t v) {
  const double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double lab_f(double t) {
  constexpr double delta = 6.0 / 29.0;
  return t > delta * delta * delta ? std::cbrt(t) : t / (3 * delta * delta) + 4.0 / 29.0;
}

// sRGB (D65) to CIELAB.
Lab lab_of(Rgb8 c) {
  const double r = linear(c.r), g = linear(c.g), b = linear(c.b);
  const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
  return {116 * lab_f(y) - 16, 500 * (lab_f(x) - lab_f(y)), 200 * (lab_f(y) - lab_f(z))};
}

// A change smaller than this is no improvement: the search ends the same
// way whatever the rounding.
constexpr double least_gain = 1e-9;

}  // namespace

std::vector<size_t> pick_colours(const std::vector<Rgb8>& colours, size_t count) {
  // The different colours, each at its first position.
  std::vector<size_t> first;
  std::vector<Lab> lab;
  for (size_t i = 0; i < colours.size(); ++i) {
    bool seen = false;
    for (size_t j : first)
      seen = seen ||
             (colours[j].r == colours[i].r && colours[j].g == colours[i].g && colours[j].b == colours[i].b);
    if (!seen) {
      first.push_back(i);
      lab.push_back(lab_of(colours[i]));
    }
  }
  const size_t n = first.size();
  if (n <= count) return first;
  std::vector<double> distance(n * n);
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j)
      distance[i * n + j] = std::sqrt((lab[i].l - lab[j].l) * (lab[i].l - lab[j].l) +
                                      (lab[i].a - lab[j].a) * (lab[i].a - lab[j].a) +
                                      (lab[i].b - lab[j].b) * (lab[i].b - lab[j].b));
  const auto d = [&](size_t i, size_t j) { return distance[i * n + j]; };

  // The start: the colour nearest the others in sum, then each time the
  // colour farthest from every one picked.
  std::vector<size_t> picked;
  std::vector<bool> is_picked(n, false);
  size_t centre = 0;
  double centre_sum = std::numeric_limits<double>::max();
  for (size_t i = 0; i < n; ++i) {
    double sum = 0;
    for (size_t j = 0; j < n; ++j) sum += d(i, j);
    if (sum < centre_sum - least_gain) {
      centre = i;
      centre_sum = sum;
    }
  }
  picked.push_back(centre);
  is_picked[centre] = true;
  std::vector<double> nearest(n);
  for (size_t i = 0; i < n; ++i) nearest[i] = d(i, centre);
  while (picked.size() < count) {
    size_t farthest = 0;
    double most = -1;
    for (size_t i = 0; i < n; ++i) {
      if (!is_picked[i] && nearest[i] > most + least_gain) {
        farthest = i;
        most = nearest[i];
      }
    }
    picked.push_back(farthest);
    is_picked[farthest] = true;
    for (size_t i = 0; i < n; ++i) nearest[i] = std::min(nearest[i], d(i, farthest));
  }

  // The swaps.
  for (;;) {
    // Each colour's nearest picked colour (its place in `picked`) and the
    // distances to it and to the second nearest.
    std::vector<size_t> near_at(n);
    std::vector<double> near1(n), near2(n);
    double total = 0;
    for (size_t i = 0; i < n; ++i) {
      near1[i] = near2[i] = std::numeric_limits<double>::max();
      for (size_t k = 0; k < picked.size(); ++k) {
        const double x = d(i, picked[k]);
        if (x < near1[i]) {
          near2[i] = near1[i];
          near1[i] = x;
          near_at[i] = k;
        } else if (x < near2[i]) {
          near2[i] = x;
        }
      }
      total += near1[i];
    }
    double best_total = total;
    size_t best_out = 0, best_in = 0;
    for (size_t k = 0; k < picked.size(); ++k) {
      for (size_t q = 0; q < n; ++q) {
        if (is_picked[q]) continue;
        double sum = 0;
        for (size_t i = 0; i < n; ++i) sum += std::min(d(i, q), near_at[i] == k ? near2[i] : near1[i]);
        if (sum < best_total - least_gain) {
          best_total = sum;
          best_out = k;
          best_in = q;
        }
      }
    }
    if (best_total >= total - least_gain) break;
    is_picked[picked[best_out]] = false;
    picked[best_out] = best_in;
    is_picked[best_in] = true;
  }

  std::vector<size_t> result;
  for (size_t p : picked) result.push_back(first[p]);
  std::sort(result.begin(), result.end());
  return result;
}

}  // namespace tinta_palette
