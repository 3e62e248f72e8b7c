// GIF89a through giflib's sequential writer, straight into the output file:
// a loop extension when the animation repeats, then for each picture its
// delay and the rectangle that differs from what is shown, in at most 256
// colours of its own (a rectangle of more gets the nearest of its first 256
// for the others).
#include "host/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/output_file.h"
#include "host/shown_text.h"

namespace host {
namespace {

constexpr int most_gif_colours = 256;
constexpr uint64_t longest_delay_cs = 0xFFFF;

// A failed write is remembered by the output and reported when it is
// committed, so giflib is told that every write went through.
int write_to_output(GifFileType* gif, const GifByteType* data, int n) {
  static_cast<OutputFile*>(gif->UserData)->write(data, static_cast<size_t>(n));
  return n;
}

// How far apart two 0xRRGGBB colours are (squared).
int distance(uint32_t a, uint32_t b) {
  int sum = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int d = int(a >> shift & 0xFF) - int(b >> shift & 0xFF);
    sum += d * d;
  }
  return sum;
}

// The rectangle of `now` that differs from `before`; one pixel when
// nothing does (a GIF picture has at least one).
struct Box {
  int left = 0, top = 0, width = 1, height = 1;
};
Box changed_box(const std::vector<uint32_t>& before, const std::vector<uint32_t>& now, int width,
                int height) {
  int left = width, right = -1, top = height, bottom = -1;
  for (int y = 0; y < height; ++y) {
    const uint32_t* a = before.data() + size_t(y) * width;
    const uint32_t* b = now.data() + size_t(y) * width;
    if (std::memcmp(a, b, size_t(width) * sizeof(uint32_t)) == 0) continue;
    top = std::min(top, y);
    bottom = y;
    int x0 = 0;
    while (a[x0] == b[x0]) ++x0;
    int x1 = width - 1;
    while (a[x1] == b[x1]) --x1;
    left = std::min(left, x0);
    right = std::max(right, x1);
  }
  if (bottom < 0) return Box{};
  return Box{left, top, right - left + 1, bottom - top + 1};
}

class GifWriter : public AnimationWriter {
 public:
  ~GifWriter() override {
    int ignored = 0;
    if (gif_) EGifCloseFile(gif_, &ignored);
  }

  bool open(const std::string& path, int width, int height, int loops, std::string& error) {
    width_ = width;
    height_ = height;
    if (!out_.open(path, error)) return false;
    int code = 0;
    gif_ = EGifOpen(&out_, write_to_output, &code);
    if (!gif_) return failed(code, error);
    EGifSetGifVersion(gif_, true);
    if (EGifPutScreenDesc(gif_, width, height, 8, 0, nullptr) == GIF_ERROR) return failed(gif_->Error, error);
    if (loops != 1) {
      // The loop extension counts the repeats after the first showing.
      const unsigned repeats = loops == 0 ? 0 : static_cast<unsigned>(loops - 1);
      const GifByteType count[3] = {1, static_cast<GifByteType>(repeats & 0xFF),
                                    static_cast<GifByteType>(repeats >> 8)};
      if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
          EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_ERROR ||
          EGifPutExtensionBlock(gif_, 3, count) == GIF_ERROR || EGifPutExtensionTrailer(gif_) == GIF_ERROR)
        return failed(gif_->Error, error);
    }
    return true;
  }

 protected:
  bool write_picture(const pc::Picture& picture, uint64_t start_ms, uint64_t duration_ms,
                     std::string& error) override {
    if (picture.width != width_ || picture.height != height_) {
      error = "cannot write " + shown_text(out_.path(), 4096) + ": a picture of " +
              std::to_string(picture.width) + "x" + std::to_string(picture.height) + " in an animation of " +
              std::to_string(width_) + "x" + std::to_string(height_);
      return false;
    }
    const Box box =
        shown_.empty() ? Box{0, 0, width_, height_} : changed_box(shown_, picture.rgb, width_, height_);

    // The rectangle's colours, and each pixel's number among them.
    std::vector<uint32_t> colours;
    std::vector<GifPixelType> pixels(size_t(box.width) * box.height);
    uint32_t last_colour = 0;
    int last_number = -1;
    for (int y = 0; y < box.height; ++y) {
      const uint32_t* row = picture.rgb.data() + size_t(box.top + y) * width_ + box.left;
      for (int x = 0; x < box.width; ++x) {
        if (last_number < 0 || row[x] != last_colour) {
          last_colour = row[x];
          auto found = std::find(colours.begin(), colours.end(), last_colour);
          if (found == colours.end() && colours.size() < most_gif_colours) {
            colours.push_back(last_colour);
            found = colours.end() - 1;
          } else if (found == colours.end()) {
            // A 257th colour (the 256-colour mode with a border of its own
            // around it): the nearest of the table's shows for it.
            found = std::min_element(colours.begin(), colours.end(), [&](uint32_t a, uint32_t b) {
              return distance(a, last_colour) < distance(b, last_colour);
            });
          }
          last_number = static_cast<int>(found - colours.begin());
        }
        pixels[size_t(y) * box.width + x] = static_cast<GifPixelType>(last_number);
      }
    }
    int table_size = 2;
    while (table_size < static_cast<int>(colours.size())) table_size *= 2;
    std::vector<GifColorType> entries(table_size, GifColorType{0, 0, 0});
    for (size_t c = 0; c < colours.size(); ++c)
      entries[c] = {static_cast<GifByteType>(colours[c] >> 16), static_cast<GifByteType>(colours[c] >> 8),
                    static_cast<GifByteType>(colours[c])};
    ColorMapObject* map = GifMakeMapObject(table_size, entries.data());
    if (!map) {
      error = "cannot write " + shown_text(out_.path(), 4096) + ": out of memory";
      return false;
    }

    // Delays in hundredths, rounded where the picture begins and ends so
    // that they add up to the animation's time.
    const uint64_t delay_cs = (start_ms + duration_ms + 5) / 10 - (start_ms + 5) / 10;
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = static_cast<int>(std::clamp<uint64_t>(delay_cs, 2, longest_delay_cs));
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    bool ok =
        EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) != GIF_ERROR &&
        EGifPutImageDesc(gif_, box.left, box.top, box.width, box.height, false, map) != GIF_ERROR;
    for (int y = 0; ok && y < box.height; ++y)
      ok = EGifPutLine(gif_, pixels.data() + size_t(y) * box.width, box.width) != GIF_ERROR;
    GifFreeMapObject(map);
    if (!ok) return failed(gif_->Error, error);
    shown_ = picture.rgb;
    return true;
  }

  bool complete(uint64_t, std::string& error) override {
    int code = 0;
    const int closed = EGifCloseFile(gif_, &code);
    gif_ = nullptr;
    if (closed == GIF_ERROR) return failed(code, error);
    return out_.commit(error);
  }

 private:
  bool failed(int code, std::string& error) {
    // Writes that fail are reported by the commit; giflib's own failures here.
    const char* reason = GifErrorString(code);
    error = "cannot write " + shown_text(out_.path(), 4096) + ": " + (reason ? reason : "giflib failed");
    return false;
  }

  OutputFile out_;
  GifFileType* gif_ = nullptr;
  int width_ = 0, height_ = 0;
  std::vector<uint32_t> shown_;  // the picture shown after the last one written
};

}  // namespace

std::unique_ptr<AnimationWriter> open_gif(const std::string& path, int width, int height, int loops,
                                          std::string& error) {
  auto writer = std::make_unique<GifWriter>();
  if (!writer->open(path, width, height, loops, error)) return nullptr;
  return writer;
}

}  // namespace host
