// PNG palettes through libpng, in memory.
#include "apps/tinta_palette/png_palette.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "apps/tinta_palette/refusal.h"

namespace tinta_palette {
namespace {

constexpr int square_pixels = 32;
constexpr png_uint_32 largest_side = 4096;
constexpr size_t most_colours = 256;

struct PngState {
  std::string message;
  const std::string* input = nullptr;
  size_t at = 0;
  std::string output;
};

void failed(png_structp png, png_const_charp message) {
  auto* state = static_cast<PngState*>(png_get_error_ptr(png));
  state->message = message ? message : "libpng error";
  png_longjmp(png, 1);
}
void warned(png_structp, png_const_charp) {}

void read_bytes(png_structp png, png_bytep data, png_size_t length) {
  auto* state = static_cast<PngState*>(png_get_io_ptr(png));
  if (state->at + length > state->input->size()) png_error(png, "the file ends too soon");
  std::memcpy(data, state->input->data() + state->at, length);
  state->at += length;
}

void write_bytes(png_structp png, png_bytep data, png_size_t length) {
  static_cast<PngState*>(png_get_io_ptr(png))->output.append(reinterpret_cast<const char*>(data), length);
}
void flush_nothing(png_structp) {}

// The picture: one row of squares, pixel values the palette indices.
struct SwatchPicture {
  png_uint_32 width = 0;
  std::vector<png_color> palette;
  std::vector<png_byte> row;
};

void encode(png_structp png, png_infop info, const SwatchPicture& picture) {
  png_set_IHDR(png, info, picture.width, square_pixels, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, picture.palette.data(), static_cast<int>(picture.palette.size()));
  png_write_info(png, info);
  for (int y = 0; y < square_pixels; ++y) png_write_row(png, picture.row.data());
  png_write_end(png, info);
}

}  // namespace

std::string swatch_png(const std::vector<Swatch>& swatches) {
  SwatchPicture picture;
  const size_t count = std::min(swatches.size(), most_colours);
  picture.width = static_cast<png_uint_32>(count * square_pixels);
  for (size_t i = 0; i < count; ++i)
    picture.palette.push_back({swatches[i].rgb8.r, swatches[i].rgb8.g, swatches[i].rgb8.b});
  for (size_t x = 0; x < picture.width; ++x) picture.row.push_back(static_cast<png_byte>(x / square_pixels));

  PngState state;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, failed, warned);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw Refusal{"out of memory for the PNG"};
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw Refusal{"cannot make the PNG: " + state.message};
  }
  png_set_write_fn(png, &state, write_bytes, flush_nothing);
  encode(png, info, picture);
  png_destroy_write_struct(&png, &info);
  return state.output;
}

std::vector<FileColour> png_colours(const std::string& bytes, const std::string& name) {
  if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) {
    throw Refusal{name + ": not a PNG file"};
  }
  PngState state;
  state.input = &bytes;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, failed, warned);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    throw Refusal{"out of memory for " + name};
  }
  std::vector<FileColour> colours;
  std::vector<png_byte> image;  // one row, or the whole of an interlaced image
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw Refusal{name + ": " + (state.message.empty() ? "not a PNG libpng can read" : state.message)};
  }
  png_set_read_fn(png, &state, read_bytes);
  png_set_user_limits(png, largest_side, largest_side);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  const int type = png_get_color_type(png, info);
  const bool indexed = type == PNG_COLOR_TYPE_PALETTE;
  if (indexed) {
    png_set_packing(png);
  } else {
    png_set_strip_16(png);
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  }
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const size_t stride = png_get_rowbytes(png, info);

  int highest = -1;
  std::map<uint32_t, bool> seen;
  bool too_many = false;
  auto take_row = [&](const png_byte* row) {
    for (png_uint_32 x = 0; x < width; ++x) {
      if (indexed) {
        highest = std::max<int>(highest, row[x]);
        continue;
      }
      const png_byte* p = &row[x * 4];
      if (p[3] == 0 || too_many) continue;
      const uint32_t key = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
      if (seen.emplace(key, true).second) {
        if (colours.size() == most_colours) {
          too_many = true;
          continue;
        }
        FileColour c;
        c.rgb8 = {p[0], p[1], p[2]};
        colours.push_back(c);
      }
    }
  };
  if (passes > 1) {
    // An interlaced image arrives in passes over the whole picture: its
    // colours are taken in row order once every pass is in.
    image.resize(stride * height);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = image.data() + size_t{y} * stride;
    png_read_image(png, rows.data());
    for (png_uint_32 y = 0; y < height; ++y) take_row(rows[y]);
  } else {
    image.resize(stride);
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(png, image.data(), nullptr);
      take_row(image.data());
    }
  }
  if (indexed) {
    png_colorp palette = nullptr;
    int entries = 0;
    png_get_PLTE(png, info, &palette, &entries);
    for (int i = 0; i <= highest && i < entries; ++i) {
      FileColour c;
      c.rgb8 = {palette[i].red, palette[i].green, palette[i].blue};
      colours.push_back(c);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (too_many) throw Refusal{name + ": holds more than 256 colours; it is a picture, not a palette"};
  return colours;
}

}  // namespace tinta_palette
