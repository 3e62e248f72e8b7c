// Telling the kind of a picture file by its first bytes, and the PNG's
// source of one picture.
#include "apps/frames/picture_source.h"

#include <cstring>

#include "apps/frame_files/frame_file.h"
#include "apps/frames/picture.h"

namespace frames {
namespace {

// Yields one picture, then `end`. The PNG is decoded only in `next`, so damage beyond its
// signature is reported there as `failed`, not on opening.
class PngSource : public PictureSource {
 public:
  explicit PngSource(std::string path) : path_(std::move(path)) {}

  Next next(pc::Picture& picture, uint32_t& delay_ms, std::string& error) override {
    if (done_) return Next::end;
    // Set before the read, so a call after a failure gives `end` rather than a second attempt.
    done_ = true;
    SourcePicture source;
    if (!read_picture(path_, source, error, PngReading{largest_source_pixels, true})) return Next::failed;
    picture.width = source.width;
    picture.height = source.height;
    picture.rgb = std::move(source.rgb);
    delay_ms = 0;
    return Next::picture;
  }

 private:
  std::string path_;
  bool done_ = false;
};

bool starts_with(const std::vector<uint8_t>& bytes, size_t at, const char* text) {
  const size_t n = std::strlen(text);
  // The length test comes first so that a short file is never read past its end: "WEBP" at 8 needs
  // 12 bytes.
  return bytes.size() >= at + n && std::memcmp(bytes.data() + at, text, n) == 0;
}

}  // namespace

std::unique_ptr<PictureSource> open_picture_source(const std::string& path, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!read_bytes(path, largest_animation_file, bytes, error)) return nullptr;
  if (starts_with(bytes, 0, "GIF87a") || starts_with(bytes, 0, "GIF89a"))
    return open_gif_source(path, std::move(bytes), error);
  // RIFF also holds other formats, such as WAV, so the type after the four size bytes must match
  // too.
  if (starts_with(bytes, 0, "RIFF") && starts_with(bytes, 8, "WEBP"))
    return open_webp_source(path, std::move(bytes), error);
  // Only the path is passed on: `next` reads the file again.
  if (starts_with(bytes, 0, "\x89PNG\r\n\x1a\n")) return std::make_unique<PngSource>(path);
  error = bytes.empty() ? path + " is empty: not a picture" : path + " is not a GIF, WebP or PNG picture";
  return nullptr;
}

}  // namespace frames
