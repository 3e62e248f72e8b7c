// Fuzzes the frame tool's PNG reader as `frames encode` uses it: the input
// is a PNG file, read and its colours numbered; a picture of a frame's size
// with at most sixteen colours is encoded as a full frame and as a delta
// frame against itself, which the tool's own frame check must take. A
// picture that is read has the size it says, within 640x480.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "apps/frame_files/frame_check.h"
#include "apps/frames/encoder.h"
#include "apps/frames/picture.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::Scratch scratch;
  const std::string path = (scratch / "IN.PNG").string();
  fuzz::write_file(path, std::string(reinterpret_cast<const char*>(data), size));
  frames::SourcePicture source;
  std::string error;
  if (!frames::read_picture(path, source, error)) {
    fuzz::check(!error.empty(), "a picture refused without a message");
    return 0;
  }
  fuzz::check(source.width > 0 && source.height > 0 &&
                  static_cast<size_t>(source.width) * source.height <= frames::largest_picture_pixels,
              "a picture of a size no frame has");
  fuzz::check(source.rgb.size() == static_cast<size_t>(source.width) * source.height,
              "pixels and size differ");
  frames::Picture16 picture;
  if (!frames::number_colours(source, picture, error) ||
      frames::mode_record_of(source.width, source.height) < 0)
    return 0;
  for (uint8_t p : picture.pixels) fuzz::check(p < 16, "a colour number above 15");
  frames::FrameLayout layout;
  std::string problem;
  const std::vector<uint8_t> full = frames::encode_full_frame(picture);
  fuzz::check(frames::check_frame(full, layout, problem), "the encoder wrote a frame its check refuses");
  const std::vector<uint8_t> delta = frames::encode_delta_frame(picture, picture);
  fuzz::check(frames::check_frame(delta, layout, problem), "the encoder wrote a delta its check refuses");
  return 0;
}
