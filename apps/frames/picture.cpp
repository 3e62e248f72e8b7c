// PNG reading through libpng from the file's bytes in memory (so a pipe or
// a huge file is refused before libpng sees it), colour numbering, and an
// indexed PNG writer.
#include "apps/frames/picture.h"

#include <png.h>

#include <cstring>
#include <map>
#include <memory>

#include "apps/frame_files/frame_file.h"
#include "host/output_target.h"
#include "host/png_writer.h"
#include "pc/screen_render.h"

namespace frames {
namespace {

// A PNG of 640x480 needs far less; the bound keeps a huge file out.
constexpr uint64_t largest_png_file = 64u << 20;

// The file's bytes, borrowed rather than copied, and how far libpng has read. `at` stays at or
// below the size, and both must outlive the decoding.
struct MemoryInput {
  const std::vector<uint8_t>* bytes;
  size_t at;
};

// Since `at` never passes the end, the subtraction cannot wrap, whereas `at + n` could. png_error
// does not return: it leaves through png_failed, so nothing is copied from a short file.
void read_from_memory(png_structp png, png_bytep out, png_size_t n) {
  auto* in = static_cast<MemoryInput*>(png_get_io_ptr(png));
  if (n > in->bytes->size() - in->at) png_error(png, "the file ends early");
  std::memcpy(out, in->bytes->data() + in->at, n);
  in->at += n;
}

// libpng requires that its error handler never return. The message goes into the string given to
// png_create_read_struct, then control jumps to the setjmp in decode_png.
void png_failed(png_structp png, png_const_charp message) {
  auto* text = static_cast<std::string*>(png_get_error_ptr(png));
  if (text) *text = message ? message : "libpng error";
  png_longjmp(png, 1);
}
void png_warned(png_structp, png_const_charp) {}

// Serves 8-bit and 6-bit components alike, so a packed word is only comparable with one of the
// same kind.
uint32_t pack(uint8_t r, uint8_t g, uint8_t b) { return uint32_t{r} << 16 | uint32_t{g} << 8 | b; }

// `index` must be 0 to 15; entry 5, for instance, fills bytes 15 to 17. Colours that differ in 8
// bits may become equal here.
void set_palette_entry(Picture16& picture, int index, uint32_t rgb) {
  picture.palette[3 * index + 0] = to_6bit(static_cast<uint8_t>(rgb >> 16));
  picture.palette[3 * index + 1] = to_6bit(static_cast<uint8_t>(rgb >> 8));
  picture.palette[3 * index + 2] = to_6bit(static_cast<uint8_t>(rgb));
}

std::string colour_name(uint32_t rgb) {
  char text[16];
  std::snprintf(text, sizeof text, "#%06X", rgb & 0xFFFFFF);
  return text;
}

// Whether the file is indexed and uses only indices below 16.
bool small_indices(const SourcePicture& source) {
  // A single pixel of index 16 or more decides against the file's numbering; the length of its
  // palette does not matter.
  if (!source.indexed) return false;
  for (uint8_t i : source.indices)
    if (i >= frame::colours) return false;
  return true;
}

// Setting up libpng's reading and the rows happens between setjmp and the
// end of this function; it keeps no C++ object with a destructor alive
// across a longjmp other than ones created before setjmp.
bool decode_png(const std::vector<uint8_t>& bytes, const PngReading& how, SourcePicture& picture,
                std::string& reason) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reason, png_failed, png_warned);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    reason = "out of memory";
    return false;
  }
  MemoryInput input{&bytes, 0};
  std::vector<png_bytep> rows;
  std::vector<uint8_t> data;
  // Zero on the direct call. A libpng call below that fails comes back here with 1, `reason`
  // already filled in by png_failed.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &input, read_from_memory);
  // A wider or higher picture fails inside png_read_info. With both sides at most 8192, the later
  // sizes and the casts to int cannot overflow.
  png_set_user_limits(png, 8192, 8192);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  // Checked before any row is allocated. With a bound of 307200, 640x480 passes and 640x481 is
  // refused.
  if (uint64_t{width} * height > how.most_pixels) {
    reason = "it is " + std::to_string(width) + "x" + std::to_string(height) + ", larger than " +
             (how.over_black ? std::to_string(how.most_pixels) + " pixels" : std::string("a frame"));
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  const int type = png_get_color_type(png, info);
  // Blending over black needs alpha for each pixel, so a palette file is then expanded to colours
  // and its indices are given up.
  picture.indexed = type == PNG_COLOR_TYPE_PALETTE && !how.over_black;
  if (picture.indexed) {
    png_colorp entries = nullptr;
    int count = 0;
    // `entries` points into libpng's own memory, so the colours are copied before `info` is
    // destroyed.
    png_get_PLTE(png, info, &entries, &count);
    for (int i = 0; i < count; ++i)
      picture.index_colours.push_back(pack(entries[i].red, entries[i].green, entries[i].blue));
    png_set_packing(png);  // one byte per index at any bit depth
  } else {
    // Whatever the file's type, these steps end in 8-bit RGB, with a fourth alpha byte when
    // blending. Without blending, alpha is dropped and a transparent pixel shows its stored
    // colour.
    png_set_expand(png);
    png_set_strip_16(png);
    if (how.over_black)
      png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);  // no-op where there is alpha already
    else
      png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
  }
  // Has to precede png_read_update_info. png_read_image then runs all the passes of an interlaced
  // file, which needs every row in memory at once.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // Asked after the update, so that it gives the size of a converted row, not of the row as
  // stored.
  const size_t stride = png_get_rowbytes(png, info);
  const size_t channels = picture.indexed ? 1 : how.over_black ? 4 : 3;
  // The loop below reads `width * channels` bytes of each row; 640 blended pixels take 2560.
  if (stride < width * channels) {
    reason = "unexpected row layout";
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  data.assign(stride * height, 0);
  rows.resize(height);
  // The rows point into `data`, which must not be resized from here on.
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = data.data() + y * stride;
  png_read_image(png, rows.data());
  // Reads on to the closing chunk, so a file cut off just after its pixels still fails.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);

  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.rgb.assign(size_t{width} * height, 0);
  if (picture.indexed) picture.indices.assign(size_t{width} * height, 0);
  for (png_uint_32 y = 0; y < height; ++y) {
    const uint8_t* row = rows[y];
    for (png_uint_32 x = 0; x < width; ++x) {
      const size_t at = size_t{y} * width + x;
      if (picture.indexed) {
        const uint8_t index = row[x];
        picture.indices[at] = index;
        // An index beyond the file's palette counts as black but is kept as an index;
        // number_colours_like does the same.
        picture.rgb[at] = index < picture.index_colours.size() ? picture.index_colours[index] : 0;
      } else if (how.over_black) {
        const uint8_t* p = row + 4 * x;
        // Rounds to the nearest: 200 at alpha 128 is (25600 + 127) / 255 = 100. Alpha 255 leaves
        // the value unchanged and alpha 0 gives 0.
        const auto over_black = [&](uint8_t v) { return static_cast<uint8_t>((v * p[3] + 127) / 255); };
        picture.rgb[at] = pack(over_black(p[0]), over_black(p[1]), over_black(p[2]));
      } else {
        picture.rgb[at] = pack(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
      }
    }
  }
  return true;
}

}  // namespace

bool read_picture(const std::string& path, SourcePicture& picture, std::string& error,
                  const PngReading& how) {
  picture = SourcePicture{};
  picture.path = path;
  std::vector<uint8_t> bytes;
  if (!read_bytes(path, largest_png_file, bytes, error)) return false;
  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < sizeof signature || std::memcmp(bytes.data(), signature, sizeof signature) != 0) {
    error = path + " is not a PNG file";
    return false;
  }
  std::string reason;
  if (!decode_png(bytes, how, picture, reason)) {
    error = path + " cannot be read as a PNG picture" + (reason.empty() ? "" : ": " + reason);
    // decode_png may have stored palette colours before it failed; none of them reach the caller.
    picture = SourcePicture{};
    return false;
  }
  return true;
}

// Small indices are kept as the file has them. Otherwise numbers go by first appearance, comparing
// full 8-bit colours, so two that look alike on the VGA still take two numbers.
bool number_colours(const SourcePicture& source, Picture16& picture, std::string& error) {
  picture = Picture16{};
  picture.width = source.width;
  picture.height = source.height;
  picture.pixels.assign(source.rgb.size(), 0);
  if (small_indices(source)) {
    for (size_t i = 0; i < source.indices.size(); ++i) picture.pixels[i] = source.indices[i];
    for (int c = 0; c < frame::colours && c < static_cast<int>(source.index_colours.size()); ++c)
      set_palette_entry(picture, c, source.index_colours[c]);
    return true;
  }
  std::map<uint32_t, uint8_t> numbers;
  for (size_t i = 0; i < source.rgb.size(); ++i) {
    const uint32_t rgb = source.rgb[i];
    auto found = numbers.find(rgb);
    if (found == numbers.end()) {
      // Tested before inserting: the 16th colour gets number 15, and only a further one fails.
      if (numbers.size() == frame::colours) {
        error = source.path + " has more than 16 colours (" + colour_name(rgb) +
                " is the 17th); a frame holds at most 16";
        return false;
      }
      const uint8_t number = static_cast<uint8_t>(numbers.size());
      found = numbers.emplace(rgb, number).first;
      set_palette_entry(picture, number, rgb);
    }
    picture.pixels[i] = found->second;
  }
  return true;
}

// `numbered` is `previous` with its numbers, pixel for pixel, and its palette is taken over
// unchanged. Each pixel must find its number there, by index or else by colour.
bool number_colours_like(const SourcePicture& next, const SourcePicture& previous, const Picture16& numbered,
                         Picture16& picture, std::string& error) {
  picture = Picture16{};
  picture.width = next.width;
  picture.height = next.height;
  picture.palette = numbered.palette;
  picture.pixels.assign(next.rgb.size(), 0);
  if (small_indices(next) && small_indices(previous)) {
    bool checked[frame::colours] = {};
    for (size_t i = 0; i < next.indices.size(); ++i) {
      const uint8_t index = next.indices[i];
      // Each index is compared once, at its first use, so palette entries that no pixel uses may
      // differ.
      if (!checked[index]) {
        checked[index] = true;
        Picture16 probe;
        const uint32_t rgb = index < next.index_colours.size() ? next.index_colours[index] : 0;
        set_palette_entry(probe, 0, rgb);
        // Compared as 6-bit values, so a difference the VGA cannot show is accepted.
        if (std::memcmp(&probe.palette[0], &numbered.palette[3 * index], 3) != 0) {
          error = next.path + ": colour " + std::to_string(index) + " is " + colour_name(rgb) +
                  ", not the colour it has in " + previous.path +
                  "; a delta frame keeps the previous frame's palette";
          return false;
        }
      }
      picture.pixels[i] = index;
    }
    return true;
  }
  // By colour: first the colours exactly as the previous picture had them,
  // then any colour that is the same VGA colour.
  std::map<uint32_t, uint8_t> exact;
  // emplace keeps the first entry: a colour that had several numbers in the previous picture gets
  // the one seen first.
  for (size_t i = 0; i < previous.rgb.size() && i < numbered.pixels.size(); ++i)
    exact.emplace(previous.rgb[i], numbered.pixels[i]);
  std::map<uint32_t, uint8_t> used;  // 6-bit colours of the numbers in use
  // Only numbers that occur in the previous picture take part. Where two share a VGA colour, the
  // lower 8-bit colour wins, as the map runs in ascending order.
  for (const auto& [rgb, number] : exact) {
    const uint32_t vga = pack(numbered.palette[3 * number], numbered.palette[3 * number + 1],
                              numbered.palette[3 * number + 2]);
    used.emplace(vga, number);
  }
  for (size_t i = 0; i < next.rgb.size(); ++i) {
    const uint32_t rgb = next.rgb[i];
    auto found = exact.find(rgb);
    if (found == exact.end()) {
      const uint32_t vga = pack(to_6bit(static_cast<uint8_t>(rgb >> 16)),
                                to_6bit(static_cast<uint8_t>(rgb >> 8)), to_6bit(static_cast<uint8_t>(rgb)));
      found = used.find(vga);
      if (found == used.end()) {
        error = next.path + " has the colour " + colour_name(rgb) + ", which " + previous.path +
                " lacks; a delta frame keeps the previous frame's palette";
        return false;
      }
      // Remembered under its 8-bit colour, so later pixels of it are found at the first lookup.
      found = exact.emplace(rgb, found->second).first;
    }
    picture.pixels[i] = found->second;
  }
  return true;
}

// Gives the colours as the 6-bit palette holds them, which may differ from the source's. The mask
// keeps the lookup inside the 16 entries.
std::vector<uint32_t> rgb_of(const Picture16& picture) {
  std::array<uint32_t, frame::colours> colours{};
  for (int c = 0; c < frame::colours; ++c)
    colours[c] = pack(pc::dac_to_8bit(picture.palette[3 * c]), pc::dac_to_8bit(picture.palette[3 * c + 1]),
                      pc::dac_to_8bit(picture.palette[3 * c + 2]));
  std::vector<uint32_t> rgb(picture.pixels.size());
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = colours[picture.pixels[i] & 0x0F];
  return rgb;
}

bool write_indexed_png(const std::string& path, const Picture16& picture, std::string& error) {
  std::vector<uint32_t> palette(frame::colours);
  for (int c = 0; c < frame::colours; ++c)
    palette[c] = pack(pc::dac_to_8bit(picture.palette[3 * c]), pc::dac_to_8bit(picture.palette[3 * c + 1]),
                      pc::dac_to_8bit(picture.palette[3 * c + 2]));
  // Asked first, so a refused path never reaches the writer.
  if (!host::output_allowed(path, error)) return false;
  return host::write_indexed_png(path, picture.width, picture.height, palette, picture.pixels, error);
}

}  // namespace frames
