// Pictures to be made into frames, one after another: every picture of an
// animated GIF or WebP as a browser composes it, or the one picture of a
// PNG, each as RGB with what is transparent shown over black. The files are
// read whole, within bounds, and every size is checked before memory is
// taken for it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/screen_render.h"

namespace frames {

// The largest animation file read, and the largest picture taken (a side
// and the whole): more than any picture a frame is made from needs.
constexpr uint64_t largest_animation_file = 256u << 20;
constexpr int largest_picture_side = 16384;
constexpr uint64_t largest_source_pixels = 4096u * 4096u;

class PictureSource {
 public:
  enum class Next { picture, end, failed };
  virtual ~PictureSource() = default;
  // The next picture and how long it shows (0 when the file gives no
  // time, as for a PNG); `end` after the last, `failed` with a message
  // naming the file in `error` when the file is damaged.
  virtual Next next(pc::Picture& picture, uint32_t& delay_ms, std::string& error) = 0;
};

// Opens `path`, a GIF, a WebP or a PNG (told by its first bytes). Null with
// a message in `error` when it cannot be read or is none of them.
std::unique_ptr<PictureSource> open_picture_source(const std::string& path, std::string& error);

// The readers of each kind, from the file's bytes.
std::unique_ptr<PictureSource> open_gif_source(const std::string& path, std::vector<uint8_t> bytes,
                                               std::string& error);
std::unique_ptr<PictureSource> open_webp_source(const std::string& path, std::vector<uint8_t> bytes,
                                                std::string& error);

}  // namespace frames
