// What both animation formats share: the picture waiting for its end, the
// merging of pictures too short for a browser, and the choice of format.
#include "host/animation_writer.h"

#include <cctype>

#include "host/gif_writer.h"
#include "host/webp_writer.h"

namespace host {

bool animation_format_of(const std::string& path, AnimationFormat& format) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  // A dot that comes before the last slash belongs to a directory's name: in "shots.gif/take" the
  // dot is at 5 and the slash at 9, so the file has no ending and `format` is left as it was.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  std::string ending = path.substr(dot + 1);
  // tolower is defined only for unsigned char values and EOF, and a plain char above 127 may be
  // negative.
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ending == "gif") {
    format = AnimationFormat::gif;
    return true;
  }
  if (ending == "webp") {
    format = AnimationFormat::webp;
    return true;
  }
  return false;
}

const char* animation_format_name(AnimationFormat format) {
  return format == AnimationFormat::gif ? "GIF" : "WebP";
}

bool AnimationWriter::add(const pc::Picture& picture, uint64_t start_ms, std::string& error) {
  if (pending_ && start_ms < pending_start_ms_) {
    error = "a picture of an animation cannot begin before the one before it";
    return false;
  }
  // The subtraction is unsigned and relies on the test above. The pending start stays put: with
  // pictures at 0, 15 and 30 ms, the second replaces the first but keeps start 0, and is written
  // at 30 with a duration of 30.
  if (pending_ && start_ms - pending_start_ms_ < shortest_picture_ms) {
    // Too short to be seen: the later picture takes its place and time.
    pending_picture_ = picture;
    return true;
  }
  if (pending_) {
    if (!write_picture(pending_picture_, pending_start_ms_, start_ms - pending_start_ms_, error))
      return false;
    ++written_;
  }
  pending_picture_ = picture;
  pending_start_ms_ = start_ms;
  pending_ = true;
  return true;
}

bool AnimationWriter::finish(uint64_t end_ms, std::string& error) {
  if (!pending_) {
    error = "an animation needs at least one picture";
    return false;
  }
  // Comparing sums avoids an unsigned wrap when the end lies before the pending start. A picture
  // begun at 100 with the end at 110 still gets 20 ms, so the file is completed at 120.
  const uint64_t duration_ms =
      end_ms >= pending_start_ms_ + shortest_picture_ms ? end_ms - pending_start_ms_ : shortest_picture_ms;
  if (!write_picture(pending_picture_, pending_start_ms_, duration_ms, error)) return false;
  ++written_;
  pending_ = false;
  return complete(pending_start_ms_ + duration_ms, error);
}

std::unique_ptr<AnimationWriter> open_animation(const std::string& path, AnimationFormat format, int width,
                                                int height, int loops, std::string& error) {
  if (format == AnimationFormat::gif) return open_gif(path, width, height, loops, error);
  return open_webp(path, width, height, loops, error);
}

}  // namespace host
