// The HLS palette routine: checks a request, turns hue, lightness and
// saturation into 6-bit red, green and blue through three hue ramps and a
// complementary-hue mix, and programs one register or a hue-spread run.
//
// The points at which values are rounded to single precision decide the
// results at the ends of the ramps, so they are spelt out with explicit
// casts: every difference inside a ramp, each ramp result and clamp, the
// hues, the hue step and the component value are stored as float; sums,
// products and divisions in between are done in double.
#include "colour/hlsdac.h"

#include "colour/palette_access.h"

namespace {

// The model's constants as single-precision values (bit patterns 0x3E2AAAAB,
// 0x3EAAAAAB, 0x3F000000, 0x3F2AAAAB, 0x3F555555, 0x427C0000).
constexpr float one_sixth = 1.0f / 6.0f;
constexpr float one_third = 1.0f / 3.0f;
constexpr float one_half = 0.5f;
constexpr float two_thirds = 2.0f / 3.0f;
constexpr float five_sixths = 5.0f / 6.0f;
constexpr float dac_full_scale = 63.0f;

// A ramp's bracketed difference, rounded to float before it is compared.
inline float diff(float a, float b) {
  return static_cast<float>(static_cast<double>(a) - static_cast<double>(b));
}
inline double at_least_zero(float d) { return d > 0.0f ? d : 0.0; }
inline double at_most_zero(float d) { return d < 0.0f ? d : 0.0; }

// Blue is 1 from 0 to 1/6, falls to 0 at 1/3, rises from 2/3 to 1 at 5/6.
float blue_ramp(float x) {
  const double sum = at_least_zero(diff(one_third, x)) + at_most_zero(diff(x, one_sixth)) +
                     at_least_zero(diff(x, two_thirds)) + at_most_zero(diff(five_sixths, x));
  return static_cast<float>(sum / one_sixth);
}

// Green rises from 0 to 1 at 1/6, is 1 up to 1/2 and falls to 0 at 2/3.
float green_ramp(float x) {
  const double sum = static_cast<double>(x) + at_most_zero(diff(one_sixth, x)) +
                     at_most_zero(diff(one_half, x)) + at_least_zero(diff(x, two_thirds));
  return static_cast<float>(sum / one_sixth);
}

// Red rises from 0 at 1/3 to 1 at 1/2, is 1 up to 5/6 and falls to 0 at 1.
float red_ramp(float x) {
  const double sum = at_least_zero(diff(x, one_third)) + at_most_zero(diff(one_half, x)) +
                     at_most_zero(diff(five_sixths, x));
  return static_cast<float>(sum / one_sixth);
}

float clamp_unit(float v) {
  const float low = v > 0.0f ? v : 0.0f;
  return low < 1.0f ? low : 1.0f;
}

// One 6-bit component: the hue's ramp value mixed with the complementary
// hue's by (1 - saturation), scaled by lightness, truncated toward zero.
int16_t component(float (*ramp)(float), float hue, float complement, float lightness, float saturation) {
  const float p = clamp_unit(ramp(hue));
  const float q = clamp_unit(ramp(complement));
  const float v = static_cast<float>(((1.0 - static_cast<double>(saturation)) * q + p) *
                                     static_cast<double>(lightness) * dac_full_scale);
  return static_cast<int16_t>(v);
}

// True for 0.0 to 1.0 inclusive; false for NaN, which no range contains.
bool in_unit_range(float v) { return v >= 0.0f && v <= 1.0f; }

}  // namespace

extern "C" int16_t hlsdac(float lightness, float hue_first, float hue_last, float saturation, int16_t count,
                          int16_t first_register, int16_t register_step) {
  if (check_graphics_mode() != 0) return 1;
  if (!in_unit_range(lightness)) return 2;
  if (!in_unit_range(hue_first)) return 3;
  if (!in_unit_range(hue_last)) return 4;
  if (hue_last < hue_first) return 5;
  if (count < 1 || count > 16) return 6;
  if (register_step < 0 || register_step > 15) return 7;
  // Every register of the run must exist: the first one at 0 or above and
  // the last one at 15 or below, counted without 16-bit wrap-around. The
  // step is not negative here, so the run only climbs.
  const int32_t last_register =
      static_cast<int32_t>(first_register) + static_cast<int32_t>(register_step) * (count - 1);
  if (first_register < 0 || last_register > 15) return 8;
  if (!in_unit_range(saturation)) return 9;

  const float step =
      count > 1 ? static_cast<float>((static_cast<double>(hue_last) - hue_first) / (count - 1)) : 0.0f;
  for (int16_t i = 0; i < count; ++i) {
    const double exact_hue = static_cast<double>(hue_first) + i * static_cast<double>(step);
    const float hue = static_cast<float>(exact_hue);
    const float complement = exact_hue > 0.5 ? static_cast<float>(hue - 0.5) : static_cast<float>(hue + 0.5);
    const int16_t red = component(red_ramp, hue, complement, lightness, saturation);
    const int16_t green = component(green_ramp, hue, complement, lightness, saturation);
    const int16_t blue = component(blue_ramp, hue, complement, lightness, saturation);
    set_dac_register(static_cast<int16_t>(first_register + register_step * i), red, green, blue);
  }
  return 0;
}
