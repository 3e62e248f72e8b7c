// Pictures for frames: PNG files read whole (indexed, grey or RGB, any bit
// depth), turned into sixteen-colour pictures of colour numbers and a
// palette of 6-bit VGA colours, and written back as PNG.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/frame_format.h"

namespace frames {

// A picture as read from a file: 0xRRGGBB pixels, and for an indexed file
// its palette indices and palette as well.
struct SourcePicture {
  std::string path;
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;
  bool indexed = false;
  std::vector<uint8_t> indices;
  std::vector<uint32_t> index_colours;  // 0xRRGGBB of each palette entry
};

// A picture as a frame holds it: a colour number 0 to 15 per pixel and the
// 6-bit red, green and blue of each colour.
struct Picture16 {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // rows from the top
  std::array<uint8_t, frame::palette_bytes> palette{};
};

// An 8-bit colour component as a 6-bit VGA one: the nearest value to
// v8 x 63 / 255 (never a tie). Each 6-bit value v comes back from the PC's
// 6-to-8-bit conversion (pc::dac_to_8bit) unchanged.
constexpr uint8_t to_6bit(uint8_t v8) { return static_cast<uint8_t>((v8 * 63 + 127) / 255); }

// The largest picture read: a frame's 640x480.
constexpr int largest_picture_pixels = 640 * 480;

// How a PNG is read: as a frame's picture (indices kept, at most a frame's
// pixels), or as a picture to be fitted into a frame (`over_black`: any
// kind of PNG as RGB, what is transparent shown over black, up to
// `most_pixels`).
struct PngReading {
  uint64_t most_pixels = largest_picture_pixels;
  bool over_black = false;
};

// Reads a PNG file. False with a message naming the file when it cannot be
// read, is not a PNG or has more pixels than `how` takes.
bool read_picture(const std::string& path, SourcePicture& picture, std::string& error,
                  const PngReading& how = {});

// Numbers the picture's colours: an indexed file keeps its indices when
// they are all below 16; otherwise colours are numbered in the order they
// first occur, row by row. False with a message when it has more than 16.
bool number_colours(const SourcePicture& source, Picture16& picture, std::string& error);

// Numbers the colours of `next` the way `previous` (numbered as `numbered`)
// has them, so that a delta frame keeps the previous frame's palette: by
// index between two indexed files, otherwise by colour. False with a
// message when `next` has a colour the previous palette lacks.
bool number_colours_like(const SourcePicture& next, const SourcePicture& previous, const Picture16& numbered,
                         Picture16& picture, std::string& error);

// The picture as 0xRRGGBB pixels, through the PC's 6-to-8-bit conversion.
std::vector<uint32_t> rgb_of(const Picture16& picture);

// Writes the picture as an indexed PNG with a sixteen-entry palette, as
// write_frame_file writes a frame.
bool write_indexed_png(const std::string& path, const Picture16& picture, std::string& error);

}  // namespace frames
