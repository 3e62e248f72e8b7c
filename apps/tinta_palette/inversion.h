// From a 6-bit VGA colour back to hue, lightness and saturation with five
// decimals (the values a library file holds) that give exactly that colour
// through hlsdac.
//
// For one register hlsdac gives, up to its rounding, max = 63·L,
// min = 63·L·(1 − S) and the middle component from where the hue lies
// between two corners of the colour wheel. So L follows from the largest
// component, S from the smallest and the hue from the middle one. Each
// component falls as S rises (hue and L fixed), so for a candidate hue and
// lightness two binary searches over the saturation grid find every
// saturation that gives the colour, or show that none does. Candidate hues
// are taken from the nearest outwards over every grid hue the middle
// component allows; lightness 63 needs L = 1 and a hue at which the ramp of
// that component reaches 1 exactly, which is known for every grid hue.
#pragma once
#include <cstdint>
#include <vector>

#include "apps/tinta_palette/vga_colours.h"

namespace tinta_palette {

// Values in units of the fifth decimal, 0 to 100000.
struct GridHls {
  int32_t hue = 0, lightness = 0, saturation = 0;
};
constexpr int32_t grid_steps = 100000;

// The 32-bit float TINTA's load reads from the five-decimal text of `k`.
float grid_value(int32_t k);

// Why no five-decimal values give `c` through hlsdac, or null when some do.
// Three gaps the routine's rounding leaves: red 63 (red's ramp stays just
// below 1: 1/2 − 1/3 in single precision falls short of the single-precision
// 1/6, and 63·L then truncates to 62); blue 63 with red above green (from
// magenta to blue, blue's ramp is 5/6 − 2/3, short of 1/6 the same way);
// green and blue both 63 with red below 62 (both ramps are 1 at once only
// at hue 1/6 exactly, which is no five-decimal hue).
const char* why_out_of_reach(Rgb6 c);

class Inverter {
 public:
  // Runs hlsdac on the PC, which start_pc must have put in mode 18.
  Inverter();

  // True with `found` when five-decimal values give `target` exactly; each
  // answer has been checked by running hlsdac.
  bool invert(Rgb6 target, GridHls& found);
  // The reachable colour nearest to `target` (6-bit distance; `target`
  // itself when it is reachable) and its values.
  Rgb6 nearest(Rgb6 target, GridHls& found);
  // How many times hlsdac ran so far.
  uint64_t probes() const { return probes_; }

 private:
  Rgb6 colour(int32_t lightness, int32_t hue, int32_t saturation);
  bool solve_saturation(Rgb6 target, int32_t lightness, int32_t hue, int32_t& saturation);
  bool search(Rgb6 target, int32_t lightness, GridHls& found);
  // Whether component c (0 red, 1 green, 2 blue) can reach 63 at grid hue k.
  bool reaches_top(int c, int32_t k);

  std::vector<float> grid_;
  std::vector<Rgb6> top_;  // per grid hue: the colour at L = 1, S = 0
  uint64_t probes_ = 0;
};

}  // namespace tinta_palette
