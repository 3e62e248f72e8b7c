// Animated pictures written as files: GIF through giflib and lossless
// animated WebP through libwebp's animation encoder. Pictures are handed
// over one at a time with the moment each begins to show, so that a long
// recording never holds more than the picture before.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "pc/screen_render.h"

namespace host {

enum class AnimationFormat { gif, webp };

// The format a file name's ending names (.gif, .webp, either case); false
// for any other name.
bool animation_format_of(const std::string& path, AnimationFormat& format);
const char* animation_format_name(AnimationFormat format);

// Browsers show a GIF or WebP picture of less than 20 ms for a tenth of a
// second: a picture is kept at least this long, and one that would show
// for less gives way to the picture after it.
constexpr uint64_t shortest_picture_ms = 20;
// The most pictures a second an animation holds, for that reason.
constexpr int most_pictures_per_second = 1000 / shortest_picture_ms;

class AnimationWriter {
 public:
  virtual ~AnimationWriter() = default;

  // Adds `picture` (of the size the animation was opened with), shown from
  // `start_ms` on; times never go back. The picture before it is written
  // now that its end is known. False with a message on a write that fails.
  bool add(const pc::Picture& picture, uint64_t start_ms, std::string& error);
  // The last picture shows until `end_ms`; the file is completed and put in
  // its place. An animation without pictures cannot be finished.
  bool finish(uint64_t end_ms, std::string& error);
  // Pictures written (or waiting to be), after merging the ones too short.
  uint64_t pictures() const { return written_ + (pending_ ? 1 : 0); }

 protected:
  // One picture and how long it shows, at least shortest_picture_ms.
  virtual bool write_picture(const pc::Picture& picture, uint64_t start_ms, uint64_t duration_ms,
                             std::string& error) = 0;
  // Completes the file after the last picture.
  virtual bool complete(uint64_t end_ms, std::string& error) = 0;

 private:
  pc::Picture pending_picture_;
  uint64_t pending_start_ms_ = 0;
  bool pending_ = false;
  uint64_t written_ = 0;
};

// Opens an animation of `width` x `height` pixels at `path` (written beside
// it, put in place by finish; a pipe or a device gets the bytes straight),
// played `loops` times (0: for ever). Null with a message when it cannot be
// created.
std::unique_ptr<AnimationWriter> open_animation(const std::string& path, AnimationFormat format, int width,
                                                int height, int loops, std::string& error);

}  // namespace host
