// Colour reduction through libimagequant: a palette of at most N colours
// the VGA can show, chosen for one picture or for several together, and
// each picture mapped onto it (with dithering or without), the palette
// staying the same for every picture mapped.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "apps/frames/picture.h"
#include "pc/screen_render.h"

struct liq_attr;
struct liq_histogram;
struct liq_result;

namespace frames {

constexpr int fewest_reduced_colours = 2;

class ColourReduction {
 public:
  // A palette of at most `colours` (2 to 16).
  explicit ColourReduction(int colours);
  ~ColourReduction();
  ColourReduction(const ColourReduction&) = delete;
  ColourReduction& operator=(const ColourReduction&) = delete;

  // Makes the palette the colours `numbers` of `palette` (6-bit), keeping
  // their numbers, instead of one chosen for the pictures: they are then
  // mapped onto it. Before choose.
  void fix(const std::array<uint8_t, frame::palette_bytes>& palette, const std::vector<uint8_t>& numbers);
  // Adds the colours of a picture to those the palette is chosen for.
  bool add(const pc::Picture& picture, std::string& error);
  // Chooses the palette, once, after the pictures are added.
  bool choose(std::string& error);
  // The picture as colour numbers of the palette, and the palette as 6-bit
  // VGA colours.
  bool map(const pc::Picture& picture, bool dither, Picture16& out, std::string& error);

 private:
  liq_attr* attr_ = nullptr;
  liq_histogram* histogram_ = nullptr;
  liq_result* result_ = nullptr;
  bool fixed_ = false;
  std::array<uint8_t, frame::palette_bytes> fixed_palette_{};
  std::vector<uint8_t> fixed_numbers_;
  // The number in the fixed palette of each colour libimagequant gives.
  std::array<uint8_t, 256> fixed_number_{};
};

// The picture's colours as the VGA shows them: every component taken to
// its nearest 6-bit value and back to 8 bits.
pc::Picture vga_colours(const pc::Picture& picture);

}  // namespace frames
