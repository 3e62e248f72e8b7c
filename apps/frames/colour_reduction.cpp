// libimagequant's histogram of one or more pictures gives one palette, which
// later remappings leave as it is (a palette made from a single image would
// be refined by each remapping, and differ from picture to picture).
#include "apps/frames/colour_reduction.h"

#include <libimagequant.h>

#include <vector>

namespace frames {
namespace {

// Each pixel is unpacked as 0xRRGGBB: 0xFF8000 gives red 255, green 128, blue 0. Anything above
// the low 24 bits is dropped, and alpha is fixed at 255 so that every pixel counts as opaque.
std::vector<liq_color> rgba_of(const pc::Picture& picture) {
  std::vector<liq_color> rgba(picture.rgb.size());
  for (size_t i = 0; i < rgba.size(); ++i) {
    const uint32_t p = picture.rgb[i];
    rgba[i] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
               static_cast<unsigned char>(p), 255};
  }
  return rgba;
}

std::string liq_failure(liq_error code) {
  switch (code) {
    case LIQ_OUT_OF_MEMORY:
      return "out of memory";
    case LIQ_QUALITY_TOO_LOW:
      return "the colours cannot be reduced well enough";
    default:
      return "libimagequant failed (error " + std::to_string(int(code)) + ")";
  }
}

}  // namespace

pc::Picture vga_colours(const pc::Picture& picture) {
  pc::Picture out = picture;
  for (uint32_t& p : out.rgb) {
    uint32_t v = 0;
    // Red, green and blue are taken in that order and pushed in from the right, so each ends in
    // the byte it came from and the top byte becomes 0.
    for (int shift = 16; shift >= 0; shift -= 8)
      v = v << 8 | pc::dac_to_8bit(to_6bit(static_cast<uint8_t>(p >> shift)));
    p = v;
  }
  return out;
}

// A constructor has no way to return an error, so a failed allocation leaves histogram_ null, and
// add and choose report it later.
ColourReduction::ColourReduction(int colours) {
  attr_ = liq_attr_create();
  if (attr_) {
    liq_set_max_colors(attr_, colours);
    histogram_ = liq_histogram_create(attr_);
  }
}

ColourReduction::~ColourReduction() {
  if (result_) liq_result_destroy(result_);
  if (histogram_) liq_histogram_destroy(histogram_);
  if (attr_) liq_attr_destroy(attr_);
}

bool ColourReduction::add(const pc::Picture& picture, std::string& error) {
  if (!histogram_) {
    error = "out of memory for the colour reduction";
    return false;
  }
  // The colours are counted as the VGA will show them.
  std::vector<liq_color> rgba = rgba_of(vga_colours(picture));
  // The image refers to the pixels in rgba without copying them, so rgba must outlive it. The last
  // argument, 0, selects the library's default gamma.
  liq_image* image = liq_image_create_rgba(attr_, rgba.data(), picture.width, picture.height, 0);
  if (!image) {
    error = "out of memory for the colour reduction";
    return false;
  }
  const liq_error added = liq_histogram_add_image(histogram_, attr_, image);
  // Freed before the result is tested, so that the failure return does not leak it.
  liq_image_destroy(image);
  if (added != LIQ_OK) {
    error = "cannot reduce the colours: " + liq_failure(added);
    return false;
  }
  return true;
}

void ColourReduction::fix(const std::array<uint8_t, frame::palette_bytes>& palette,
                          const std::vector<uint8_t>& numbers) {
  fixed_ = true;
  fixed_palette_ = palette;
  fixed_numbers_ = numbers;
  const int count = static_cast<int>(numbers.size());
  // libimagequant takes limits from 2 up, so with fewer fixed colours the constructor's limit
  // stays.
  if (attr_ && count >= fewest_reduced_colours) liq_set_max_colors(attr_, count);
  for (const uint8_t c : numbers) {
    if (!histogram_) break;
    // The palette holds three bytes a colour, so colour 5 is at 15, 16 and 17. They are widened to
    // 8 bits just as vga_colours widens the pictures' components, which keeps the two comparable.
    const liq_color colour = {pc::dac_to_8bit(palette[3 * c]), pc::dac_to_8bit(palette[3 * c + 1]),
                              pc::dac_to_8bit(palette[3 * c + 2]), 255};
    liq_histogram_add_fixed_color(histogram_, colour, 0);
  }
}

bool ColourReduction::choose(std::string& error) {
  if (!histogram_) {
    error = "out of memory for the colour reduction";
    return false;
  }
  const liq_error chosen = liq_histogram_quantize(histogram_, attr_, &result_);
  if (chosen != LIQ_OK) {
    // map takes a null result_ to mean that no palette has been chosen.
    result_ = nullptr;
    error = "cannot reduce the colours: " + liq_failure(chosen);
    return false;
  }
  if (fixed_) {
    // Each colour of the result as the nearest of the fixed ones (they
    // come back as they were given).
    const liq_palette* palette = liq_get_palette(result_);
    // The library orders its palette as it likes, so fixed_number_ records the way back: if its
    // entry 0 is nearest to fixed colour 9, fixed_number_[0] becomes 9.
    for (unsigned i = 0; i < palette->count && i < fixed_number_.size(); ++i) {
      int best = 0;
      long best_distance = -1;
      for (const uint8_t c : fixed_numbers_) {
        const long dr = long(palette->entries[i].r) - pc::dac_to_8bit(fixed_palette_[3 * c]);
        const long dg = long(palette->entries[i].g) - pc::dac_to_8bit(fixed_palette_[3 * c + 1]);
        const long db = long(palette->entries[i].b) - pc::dac_to_8bit(fixed_palette_[3 * c + 2]);
        const long distance = dr * dr + dg * dg + db * db;
        // A negative best_distance means nothing has been measured yet. The comparison is strict,
        // so of two equally near colours the one earlier in fixed_numbers_ wins.
        if (best_distance < 0 || distance < best_distance) {
          best = c;
          best_distance = distance;
        }
      }
      fixed_number_[i] = static_cast<uint8_t>(best);
    }
  }
  return true;
}

bool ColourReduction::map(const pc::Picture& picture, bool dither, Picture16& out, std::string& error) {
  if (!result_) {
    error = "the colours are mapped before the palette is chosen";
    return false;
  }
  std::vector<liq_color> rgba = rgba_of(vga_colours(picture));
  liq_image* image = liq_image_create_rgba(attr_, rgba.data(), picture.width, picture.height, 0);
  if (!image) {
    error = "out of memory for the colour reduction";
    return false;
  }
  // From here on the caller's picture is overwritten, even if the remapping then fails.
  out = Picture16{};
  out.width = picture.width;
  out.height = picture.height;
  out.pixels.assign(picture.rgb.size(), 0);
  // Set on each call because result_ is shared by all the pictures, and would otherwise keep the
  // level of the previous one.
  liq_set_dithering_level(result_, dither ? 1.0f : 0.0f);
  const liq_error mapped = liq_write_remapped_image(result_, image, out.pixels.data(), out.pixels.size());
  liq_image_destroy(image);
  if (mapped != LIQ_OK) {
    error = "cannot reduce the colours: " + liq_failure(mapped);
    return false;
  }
  if (fixed_) {
    // The pixels hold the library's entry numbers until this step turns them into the caller's
    // colour numbers, which are the ones fixed_palette_ is indexed by.
    for (uint8_t& p : out.pixels) p = fixed_number_[p];
    out.palette = fixed_palette_;
    return true;
  }
  const liq_palette* palette = liq_get_palette(result_);
  // Entries past the library's count keep what a new Picture16 holds.
  for (unsigned c = 0; c < palette->count && c < unsigned(frame::colours); ++c) {
    out.palette[3 * c + 0] = to_6bit(palette->entries[c].r);
    out.palette[3 * c + 1] = to_6bit(palette->entries[c].g);
    out.palette[3 * c + 2] = to_6bit(palette->entries[c].b);
  }
  return true;
}

}  // namespace frames
