// PNG palettes through libpng, in memory.
#include "apps/tinta_palette/png_palette.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "apps/tinta_palette/refusal.h"

namespace tinta_palette {
namespace {

constexpr int square_pixels = 32;
constexpr png_uint_32 largest_side = 4096;
constexpr size_t most_colours = 256;
constexpr png_alloc_size_t largest_chunk = png_alloc_size_t{1} << 20;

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

// The colours a PNG's pixels use: of an indexed image, the palette's
// entries up to the highest index a pixel holds; of any other, each
// distinct colour of a pixel that is not fully transparent in the order of
// its first pixel, row by row, up to most_colours. What lets the
// background through is counted, to be said.
struct ColourCollector {
  bool indexed = false;
  png_uint_32 width = 0;
  bool too_many = false;
  uint64_t transparent_pixels = 0;
  std::set<uint32_t> see_through;  // colours of a pixel partly transparent
  size_t see_through_entries = 0;  // of an indexed image's palette

  // Pixel (x, y) as read_pixels gives it: its index, or its RGBA bytes.
  void take(const png_byte* row, png_uint_32 x, png_uint_32 y) {
    if (indexed) {
      highest = std::max<int>(highest, row[x]);
      return;
    }
    const png_byte* p = &row[size_t{x} * 4];
    if (p[3] == 0) ++transparent_pixels;
    if (p[3] == 0 || too_many) return;
    const uint32_t key = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
    if (p[3] != 0xFF) see_through.insert(key);
    const uint64_t at = uint64_t{y} * width + x;
    auto [it, added] = first_pixel.emplace(key, at);
    if (!added && at < it->second) it->second = at;
    if (added && first_pixel.size() > most_colours) too_many = true;
  }
  // The distinct colours in the order of their first pixels.
  std::vector<FileColour> colours() const {
    std::vector<FileColour> out;
    if (too_many) return out;
    std::vector<std::pair<uint64_t, uint32_t>> order;
    for (const auto& [key, at] : first_pixel) order.emplace_back(at, key);
    std::sort(order.begin(), order.end());
    for (const auto& [at, key] : order) {
      FileColour c;
      c.rgb8 = {static_cast<uint8_t>(key >> 16), static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key)};
      out.push_back(c);
    }
    return out;
  }
  // An indexed image's palette entries up to the highest index seen.
  std::vector<FileColour> palette_colours(png_structp png, png_infop info) {
    std::vector<FileColour> out;
    png_colorp palette = nullptr;
    int entries = 0;
    png_get_PLTE(png, info, &palette, &entries);
    png_bytep alpha = nullptr;
    int alphas = 0;
    png_get_tRNS(png, info, &alpha, &alphas, nullptr);
    for (int i = 0; i <= highest && i < entries; ++i) {
      FileColour c;
      c.rgb8 = {palette[i].red, palette[i].green, palette[i].blue};
      out.push_back(c);
      if (i < alphas && alpha[i] != 0xFF) ++see_through_entries;
    }
    return out;
  }
  // Sentences for the user about the transparency left out.
  void say(const std::string& name, std::vector<std::string>& notes) const {
    if (transparent_pixels > 0) {
      notes.push_back(name + ": its " + std::to_string(transparent_pixels) + " fully transparent pixel" +
                      (transparent_pixels == 1 ? " is" : "s are") + " left out");
    }
    const size_t colours = see_through.size() + see_through_entries;
    if (colours > 0) {
      notes.push_back(name + ": " + std::to_string(colours) + " of its colours " +
                      (colours == 1 ? "is" : "are") +
                      " transparent, wholly or in part; the VGA's colours are opaque, so they are taken "
                      "without their transparency");
    }
  }

 private:
  int highest = -1;
  std::map<uint32_t, uint64_t> first_pixel;  // colour -> y * width + x
};

// Reads every pixel of the image into `collector`: indices for an indexed
// image, RGBA bytes for any other, one row at a time in `row`. An
// interlaced picture arrives in passes, each over the whole picture a few
// pixels at a time, and each pixel is taken as it comes. `row` belongs to
// the caller, as libpng's error return leaves this function without
// unwinding it.
void read_pixels(png_structp png, png_infop info, ColourCollector& collector, std::vector<png_byte>& row) {
  if (collector.indexed) {
    png_set_packing(png);
  } else {
    png_set_strip_16(png);
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  }
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  row.resize(png_get_rowbytes(png, info));
  const png_uint_32 height = png_get_image_height(png, info);
  const bool interlaced = passes > 1;
  for (int pass = 0; pass < passes; ++pass) {
    const png_uint_32 first_x = interlaced ? PNG_PASS_START_COL(pass) : 0;
    const png_uint_32 step_x = interlaced ? png_uint_32{1} << PNG_PASS_COL_SHIFT(pass) : 1;
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(png, row.data(), nullptr);
      if (interlaced && !PNG_ROW_IN_INTERLACE_PASS(y, pass)) continue;
      for (png_uint_32 x = first_x; x < collector.width; x += step_x) collector.take(row.data(), x, y);
    }
  }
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

std::vector<FileColour> png_colours(const std::string& bytes, const std::string& name,
                                    std::vector<std::string>* notes) {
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
  // Everything that lives across libpng's calls is made before the jump
  // point, so that a refusal from inside libpng still frees it.
  ColourCollector collector;
  std::vector<png_byte> row;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw Refusal{name + ": " + (state.message.empty() ? "not a PNG libpng can read" : state.message)};
  }
  png_set_read_fn(png, &state, read_bytes);
  png_set_user_limits(png, largest_side, largest_side);
  // What a chunk may unpack to (a compressed text or profile): no more
  // than a palette's picture needs.
  png_set_chunk_malloc_max(png, largest_chunk);
  png_read_info(png, info);
  collector.indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
  collector.width = png_get_image_width(png, info);
  read_pixels(png, info, collector, row);
  std::vector<FileColour> colours =
      collector.indexed ? collector.palette_colours(png, info) : collector.colours();
  png_destroy_read_struct(&png, &info, nullptr);
  if (collector.too_many)
    throw Refusal{name + ": holds more than 256 colours; it is a picture, not a palette"};
  if (notes) collector.say(name, *notes);
  return colours;
}

}  // namespace tinta_palette
