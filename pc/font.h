// The 8x16 code-page-437 font, read from a PSF file at start: by default
// console-data's default8x16.psf.gz.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace pc {

constexpr const char* default_font_path = "/usr/share/consolefonts/default8x16.psf.gz";

class Font {
 public:
  // Loads a PSF 1 or PSF 2 font of 8x16 glyphs, gzip-compressed or plain.
  // On failure returns false and sets `error` to a message for the user.
  bool load(const std::string& path, std::string& error);
  bool loaded() const { return loaded_; }
  // Row y (0 at the top) of glyph c; bit 7 is the leftmost pixel.
  uint8_t row(uint8_t c, int y) const { return glyphs_[c * 16 + y]; }

 private:
  std::array<uint8_t, 256 * 16> glyphs_{};
  bool loaded_ = false;
};

}  // namespace pc
