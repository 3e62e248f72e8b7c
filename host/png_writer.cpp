// PNG files through libpng: 8-bit RGB and indexed images, written to a
// temporary file beside the target and renamed over it once complete.
#include "host/png_writer.h"

#include <png.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "host/output_file.h"
#include "host/shown_text.h"

namespace host {
namespace {

// libpng reports through these instead of printing: the message is kept for
// our own error text, and warnings are dropped.
void png_failed(png_structp png, png_const_charp message) {
  // The error pointer is the address of the `reason` string that write_rows or read_png gave when
  // it created the struct, so that string has to outlive the struct.
  auto* text = static_cast<std::string*>(png_get_error_ptr(png));
  if (text) *text = message ? message : "libpng error";
  // libpng does not allow an error handler to return, so this jumps to the setjmp in encode or
  // read_png, which then sees the value 1.
  png_longjmp(png, 1);
}
void png_warned(png_structp, png_const_charp) {}

using RowFiller = std::function<void(int y, png_bytep row)>;

// libpng's part of a write, alone in its function so that nothing it holds
// lives across the longjmp of a failure; false after one.
bool encode(png_structp png, png_infop info, FILE* stream, int width, int height, int colour_type,
            const std::vector<png_color>& entries, std::vector<png_byte>& row, const RowFiller& fill_row) {
  // The first pass gets 0 and goes on; a libpng error below comes back here with 1. The structs
  // are left for write_rows to destroy.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, stream);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colour_type,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The palette has to be set before png_write_info, which writes the chunks that precede the
  // image data. An RGB picture comes with no entries and skips this.
  if (!entries.empty()) png_set_PLTE(png, info, entries.data(), static_cast<int>(entries.size()));
  png_write_info(png, info);
  // One row buffer serves the whole picture: each row is filled and handed to libpng before the
  // next overwrites it.
  for (int y = 0; y < height; ++y) {
    fill_row(y, row.data());
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  return true;
}

// Writes a width x height PNG of `colour_type` (RGB, or PALETTE with
// `palette`), each row made by `fill_row` into a buffer of `row_bytes`.
bool write_rows(const std::string& path, int width, int height, int colour_type,
                const std::vector<uint32_t>& palette, size_t row_bytes, const RowFiller& fill_row,
                std::string& error) {
  // The buffers are allocated here, outside encode, so a longjmp cannot skip their destructors.
  std::vector<png_byte> row(row_bytes);
  std::vector<png_color> entries(palette.size());
  // Splits 0x00RRGGBB into bytes, the casts dropping the higher bits: 0x00123456 becomes red 0x12,
  // green 0x34, blue 0x56.
  for (size_t c = 0; c < palette.size(); ++c)
    entries[c] = {static_cast<png_byte>(palette[c] >> 16), static_cast<png_byte>(palette[c] >> 8),
                  static_cast<png_byte>(palette[c])};
  OutputFile out;
  if (!out.open(path, error)) return false;

  std::string reason;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &reason, png_failed, png_warned);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // A null `info` covers the failure of either creation, and png_destroy_write_struct accepts a
  // null `png`.
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    error = "cannot write " + shown_text(path, 4096) + ": out of memory";
    return false;
  }
  const bool written = encode(png, info, out.stream(), width, height, colour_type, entries, row, fill_row);
  // Both outcomes of encode pass through here, so the structs are freed before the result is
  // looked at.
  png_destroy_write_struct(&png, &info);
  if (!written) {
    error = "cannot write " + shown_text(path, 4096) + ": " + (reason.empty() ? out.failure() : reason);
    return false;
  }
  // Only a completely encoded picture reaches commit; every failure above returns without it.
  return out.commit(error);
}

bool has_pixels(const std::string& path, int width, int height, size_t pixels, std::string& error) {
  // The signs are tested before the casts, since a negative size would turn into a huge size_t.
  // The exact count, 64000 for 320 x 200, keeps the row fillers' indexes inside the pixel vector.
  if (width <= 0 || height <= 0 || pixels != static_cast<size_t>(width) * static_cast<size_t>(height)) {
    error = "cannot write " + shown_text(path, 4096) + ": the picture has no pixels";
    return false;
  }
  return true;
}

}  // namespace

bool write_png(const std::string& path, int width, int height, const std::vector<uint32_t>& rgb,
               std::string& error) {
  if (!has_pixels(path, width, height, rgb.size(), error)) return false;
  // The empty palette makes encode leave out the palette chunk. A row takes three bytes a pixel,
  // so 960 for a width of 320.
  return write_rows(
      path, width, height, PNG_COLOR_TYPE_RGB, {}, static_cast<size_t>(width) * 3,
      [&](int y, png_bytep row) {
        for (int x = 0; x < width; ++x) {
          // The cast makes the multiplication run in size_t rather than int. With width 320, x 5
          // of row 2 is pixel 645.
          const uint32_t p = rgb[static_cast<size_t>(y) * width + x];
          row[x * 3 + 0] = static_cast<png_byte>(p >> 16);
          row[x * 3 + 1] = static_cast<png_byte>(p >> 8);
          row[x * 3 + 2] = static_cast<png_byte>(p);
        }
      },
      error);
}

bool write_indexed_png(const std::string& path, int width, int height, const std::vector<uint32_t>& palette,
                       const std::vector<uint8_t>& pixels, std::string& error) {
  if (!has_pixels(path, width, height, pixels.size(), error)) return false;
  // An index is one byte, so no more than 256 entries could be reached.
  if (palette.empty() || palette.size() > 256) {
    error = "cannot write " + shown_text(path, 4096) + ": a palette of 1 to 256 colours is needed";
    return false;
  }
  return write_rows(
      path, width, height, PNG_COLOR_TYPE_PALETTE, palette, static_cast<size_t>(width),
      [&](int y, png_bytep row) {
        for (int x = 0; x < width; ++x) {
          const uint8_t p = pixels[static_cast<size_t>(y) * width + x];
          row[x] = p < palette.size() ? p : 0;
        }
      },
      error);
}

bool read_png(const std::string& path, int& width, int& height, std::vector<uint32_t>& rgb,
              std::string& error) {
  // The handle closes the file on every return below, the one after a longjmp included.
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) {
    error = "cannot read " + path;
    return false;
  }
  std::string reason;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reason, png_failed, png_warned);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    error = "cannot read " + path + ": out of memory";
    return false;
  }
  // Declared before the setjmp so that a jump back does not pass over its construction and skip
  // its destructor.
  std::vector<png_byte> row;
  // Errors from all the libpng calls below land here, whether in the header or in the middle of
  // the rows.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    error = path + " is not a valid PNG file" + (reason.empty() ? "" : " (" + reason + ")");
    return false;
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  const int type = png_get_color_type(png, info);
  // Palette, grey and 16-bit images are refused, so a file from write_indexed_png cannot be read
  // back here.
  if (png_get_bit_depth(png, info) != 8 || (type != PNG_COLOR_TYPE_RGB && type != PNG_COLOR_TYPE_RGBA)) {
    png_destroy_read_struct(&png, &info, nullptr);
    error = path + " is not an 8-bit RGB PNG";
    return false;
  }
  // With RGBA the fourth byte only widens the step from pixel to pixel; the alpha value is
  // dropped.
  const int channels = type == PNG_COLOR_TYPE_RGBA ? 4 : 3;
  row.resize(static_cast<size_t>(w) * channels);
  rgb.assign(static_cast<size_t>(w) * h, 0);
  for (png_uint_32 y = 0; y < h; ++y) {
    png_read_row(png, row.data(), nullptr);
    for (png_uint_32 x = 0; x < w; ++x) {
      const png_byte* p = &row[x * channels];
      rgb[static_cast<size_t>(y) * w + x] = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    }
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  // The size is stored only after the last row and the end of the file were read. A failure leaves
  // `width` and `height` untouched, though `rgb` may already have been overwritten.
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

}  // namespace host
