// Palettes in PNG files: a swatch written as an indexed PNG whose palette
// holds the colours in register order (one square each), and the colours
// read back from a PNG: an indexed one's palette entries up to the highest
// one its pixels use, another's distinct colours in the order they first
// appear (fully transparent pixels left out).
#pragma once
#include <string>
#include <vector>

#include "apps/tinta_palette/palette_formats.h"

namespace tinta_palette {

// The PNG file's bytes; `swatches` must not be empty.
std::string swatch_png(const std::vector<Swatch>& swatches);

// A Refusal when the bytes are no PNG libpng can read, the picture is more
// than 4096 pixels wide or high, or it holds more than 256 colours. What is
// left out or dropped (transparent pixels, transparency) is said in
// `notes` when given.
std::vector<FileColour> png_colours(const std::string& bytes, const std::string& name,
                                    std::vector<std::string>* notes = nullptr);

}  // namespace tinta_palette
