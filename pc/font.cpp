// Loading the PC's 8x16 character font from a PSF 1 or PSF 2 file, plain or
// gzip-compressed; the first 256 glyphs are the code-page-437 characters.
#include "pc/font.h"

#if defined(__EMSCRIPTEN__)
#include <cstdio>
#else
#include <zlib.h>
#endif

#include <cstring>
#include <vector>

namespace pc {

namespace {

// No font file of 8x16 glyphs comes near this; a bigger file is not one.
constexpr size_t max_font_bytes = 1 << 20;

constexpr int glyph_height = 16;
constexpr int glyph_count = 256;

uint32_t little_endian32(const std::vector<uint8_t>& data, size_t at) {
  return static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8 |
         static_cast<uint32_t>(data[at + 2]) << 16 | static_cast<uint32_t>(data[at + 3]) << 24;
}

std::string unreadable(const std::string& path) {
  return "cannot read the font " + path + " (install the Debian package console-data, or give --font FILE)";
}

std::string unsuitable(const std::string& path, const std::string& why) {
  return "the font " + path + " " + why + " (install the Debian package console-data, or give --font FILE)";
}

#if defined(__EMSCRIPTEN__)
// The web build has no zlib: its font is embedded uncompressed at build
// time, and a font file is read as it is. False when it cannot be opened or
// read, or is too big to be a font.
bool read_file(const std::string& path, std::vector<uint8_t>& data) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  data.clear();
  uint8_t chunk[8192];
  bool ok = true;
  for (;;) {
    const size_t got = std::fread(chunk, 1, sizeof chunk, file);
    data.insert(data.end(), chunk, chunk + got);
    if (data.size() > max_font_bytes || std::ferror(file)) {
      ok = false;
      break;
    }
    if (got < sizeof chunk) break;
  }
  std::fclose(file);
  return ok;
}
#else
// Reads the whole file through zlib, which passes uncompressed files through.
// False when it cannot be opened or read, or is too big to be a font.
bool read_file(const std::string& path, std::vector<uint8_t>& data) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) return false;
  data.clear();
  uint8_t chunk[8192];
  bool ok = true;
  for (;;) {
    int got = gzread(file, chunk, sizeof chunk);
    if (got < 0) {
      ok = false;
      break;
    }
    if (got == 0) break;
    data.insert(data.end(), chunk, chunk + got);
    if (data.size() > max_font_bytes) {
      ok = false;
      break;
    }
  }
  gzclose(file);
  return ok;
}
#endif

}  // namespace

bool Font::load(const std::string& path, std::string& error) {
  std::vector<uint8_t> data;
  if (!read_file(path, data)) {
    error = unreadable(path);
    return false;
  }

  size_t glyphs_at = 0;
  if (data.size() >= 4 && data[0] == 0x36 && data[1] == 0x04) {
    // PSF 1: magic, mode (bit 0: 512 glyphs), bytes per glyph = height.
    if (data[3] != glyph_height) {
      error = unsuitable(path, "is not a font of 8x16 glyphs");
      return false;
    }
    glyphs_at = 4;
  } else if (data.size() >= 32 && data[0] == 0x72 && data[1] == 0xB5 && data[2] == 0x4A && data[3] == 0x86) {
    // PSF 2: magic, version, header size, flags, glyph count, bytes per
    // glyph, height, width.
    const uint32_t header_size = little_endian32(data, 8);
    const uint32_t count = little_endian32(data, 16);
    const uint32_t bytes_per_glyph = little_endian32(data, 20);
    const uint32_t height = little_endian32(data, 24);
    const uint32_t width = little_endian32(data, 28);
    if (width != 8 || height != glyph_height || bytes_per_glyph != glyph_height) {
      error = unsuitable(path, "is not a font of 8x16 glyphs");
      return false;
    }
    if (count < glyph_count) {
      error = unsuitable(path, "has fewer than 256 glyphs");
      return false;
    }
    if (header_size < 32 || header_size > data.size()) {
      error = unsuitable(path, "is not a complete PSF font");
      return false;
    }
    glyphs_at = header_size;
  } else {
    error = unsuitable(path, "is not a PSF font");
    return false;
  }

  if (data.size() - glyphs_at < size_t(glyph_count) * glyph_height) {
    error = unsuitable(path, "is not a complete PSF font");
    return false;
  }
  std::memcpy(glyphs_.data(), data.data() + glyphs_at, glyphs_.size());
  loaded_ = true;
  error.clear();
  return true;
}

}  // namespace pc
