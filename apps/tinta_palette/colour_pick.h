// Choosing some colours of a palette that stand for all of them (`import
// --pick N`): N of the palette's own colours such that every colour of the
// palette lies as near as can be to one of them.
#pragma once
#include <cstddef>
#include <vector>

#include "apps/tinta_palette/vga_colours.h"

namespace tinta_palette {

// The most different colours a pick is made among: more than any palette
// holds, and few enough that their distances are all kept.
constexpr size_t most_picked_from = 1024;

// The positions in `colours` of the `count` colours picked, in palette
// order. Distances are CIELAB's (ΔE 1976) between the colours as 8-bit
// sRGB; the pick makes the sum over the palette of each colour's distance
// to the nearest picked colour as small as a search by single swaps can
// (k-medoids), starting from the colours farthest apart. Colours that are
// the same are one colour; when there are no more than `count` different
// colours, the first of each is picked. At most most_picked_from different
// colours. The result is the same on every machine.
std::vector<size_t> pick_colours(const std::vector<Rgb8>& colours, size_t count);

}  // namespace tinta_palette
