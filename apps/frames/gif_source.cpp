// Animated GIF through giflib, picture by picture from the file's bytes in
// memory: each image is drawn onto the screen the file describes, with its
// transparent colour and the disposal of the image before it, as browsers
// compose them (a screen that starts transparent, disposal to the
// background leaving transparency, images cut at the screen's edges).
#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "apps/frames/picture_source.h"

namespace frames {
namespace {

struct MemoryInput {
  std::vector<uint8_t> bytes;
  size_t at = 0;
};

int read_from_memory(GifFileType* gif, GifByteType* out, int n) {
  auto* in = static_cast<MemoryInput*>(gif->UserData);
  const size_t wanted = n > 0 ? static_cast<size_t>(n) : 0;
  const size_t given = std::min(wanted, in->bytes.size() - in->at);
  std::memcpy(out, in->bytes.data() + in->at, given);
  in->at += given;
  return static_cast<int>(given);
}

// A browser shows a GIF picture of no delay, or of 10 ms, for 100 ms.
uint32_t shown_delay_ms(int delay_cs) { return delay_cs <= 1 ? 100 : static_cast<uint32_t>(delay_cs) * 10; }

// The rows of an interlaced image in the order the file holds them.
int interlaced_row(int line, int height) {
  static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    const int rows = start[pass] < height ? (height - start[pass] + step[pass] - 1) / step[pass] : 0;
    if (line < rows) return start[pass] + line * step[pass];
    line -= rows;
  }
  return height - 1;
}

class GifSource : public PictureSource {
 public:
  ~GifSource() override {
    int ignored = 0;
    if (gif_) DGifCloseFile(gif_, &ignored);
  }

  bool open(const std::string& path, std::vector<uint8_t> bytes, std::string& error) {
    path_ = path;
    input_.bytes = std::move(bytes);
    int code = 0;
    gif_ = DGifOpen(&input_, read_from_memory, &code);
    // The signature and the screen's description take 13 bytes.
    if (!gif_ && input_.bytes.size() < 13) code = D_GIF_ERR_EOF_TOO_SOON;
    if (!gif_) return failed(code, error);
    width_ = gif_->SWidth;
    height_ = gif_->SHeight;
    if (width_ <= 0 || height_ <= 0) {
      error = path_ + ": its screen is " + std::to_string(width_) + "x" + std::to_string(height_) +
              ", which holds no picture";
      return false;
    }
    if (!size_allowed(width_, height_, "screen", error)) return false;
    canvas_.assign(size_t(width_) * height_, 0);
    return true;
  }

  Next next(pc::Picture& picture, uint32_t& delay_ms, std::string& error) override {
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    for (;;) {
      GifRecordType type = UNDEFINED_RECORD_TYPE;
      if (DGifGetRecordType(gif_, &type) == GIF_ERROR) return damaged(error);
      if (type == TERMINATE_RECORD_TYPE) {
        if (pictures_ == 0) {
          error = path_ + " holds no picture";
          return Next::failed;
        }
        return Next::end;
      }
      if (type == EXTENSION_RECORD_TYPE) {
        int function = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif_, &function, &block) == GIF_ERROR) return damaged(error);
        if (function == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
          DGifExtensionToGCB(block[0], block + 1, &control);
        while (block) {
          if (DGifGetExtensionNext(gif_, &block) == GIF_ERROR) return damaged(error);
        }
        continue;
      }
      if (type != IMAGE_DESC_RECORD_TYPE) return damaged(error);
      if (!draw_image(control, error)) return Next::failed;
      ++pictures_;
      picture.width = width_;
      picture.height = height_;
      picture.rgb.resize(canvas_.size());
      // What is still transparent shows black.
      for (size_t i = 0; i < canvas_.size(); ++i) picture.rgb[i] = canvas_[i] & 0xFFFFFF;
      delay_ms = shown_delay_ms(control.DelayTime);
      return Next::picture;
    }
  }

 private:
  // The canvas holds 0xAARRGGBB with AA 0 (transparent) or 0xFF.
  static constexpr uint32_t opaque = 0xFF000000u;

  bool size_allowed(int width, int height, const char* what, std::string& error) {
    if (width > largest_picture_side || height > largest_picture_side ||
        uint64_t(width) * uint64_t(height) > largest_source_pixels) {
      error = path_ + ": its " + what + " is " + std::to_string(width) + "x" + std::to_string(height) +
              ", larger than the " + std::to_string(largest_source_pixels) + " pixels taken";
      return false;
    }
    return true;
  }

  bool draw_image(const GraphicsControlBlock& control, std::string& error) {
    if (DGifGetImageDesc(gif_) == GIF_ERROR) {
      damaged(error);
      return false;
    }
    const GifImageDesc& image = gif_->Image;
    if (image.Width <= 0 || image.Height <= 0) {
      // Nothing to draw, and no pixel data to read but its end.
      apply_previous_disposal();
      return skip_pixels(error);
    }
    if (!size_allowed(image.Width, image.Height, "image", error)) return false;
    const ColorMapObject* map = image.ColorMap ? image.ColorMap : gif_->SColorMap;
    if (!map) {
      error = path_ + ": image " + std::to_string(pictures_ + 1) + " has no colour table";
      return false;
    }
    apply_previous_disposal();
    if (control.DisposalMode == DISPOSE_PREVIOUS) saved_ = canvas_;
    std::vector<GifPixelType> line(size_t(image.Width));
    for (int n = 0; n < image.Height; ++n) {
      if (DGifGetLine(gif_, line.data(), image.Width) == GIF_ERROR) {
        damaged(error);
        return false;
      }
      const int y = image.Top + (image.Interlace ? interlaced_row(n, image.Height) : n);
      if (y < 0 || y >= height_) continue;
      for (int i = 0; i < image.Width; ++i) {
        const int x = image.Left + i;
        const int index = line[size_t(i)];
        if (x < 0 || x >= width_ || index == control.TransparentColor) continue;
        // An index past the table shows black.
        uint32_t colour = opaque;
        if (index < map->ColorCount) {
          const GifColorType& c = map->Colors[index];
          colour |= uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
        }
        canvas_[size_t(y) * width_ + x] = colour;
      }
    }
    previous_disposal_ = control.DisposalMode;
    previous_left_ = image.Left;
    previous_top_ = image.Top;
    previous_width_ = image.Width;
    previous_height_ = image.Height;
    return true;
  }

  // What the image before asked to become of its place.
  void apply_previous_disposal() {
    if (previous_disposal_ == DISPOSE_BACKGROUND) {
      for (int y = std::max(0, previous_top_); y < std::min(height_, previous_top_ + previous_height_); ++y)
        for (int x = std::max(0, previous_left_); x < std::min(width_, previous_left_ + previous_width_); ++x)
          canvas_[size_t(y) * width_ + x] = 0;
    } else if (previous_disposal_ == DISPOSE_PREVIOUS && !saved_.empty()) {
      canvas_ = saved_;
    }
    previous_disposal_ = DISPOSAL_UNSPECIFIED;
  }

  // An image of no pixels still has its code blocks to pass over.
  bool skip_pixels(std::string& error) {
    int code_size = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif_, &code_size, &block) == GIF_ERROR) {
      damaged(error);
      return false;
    }
    while (block) {
      if (DGifGetCodeNext(gif_, &block) == GIF_ERROR) {
        damaged(error);
        return false;
      }
    }
    return true;
  }

  bool failed(int code, std::string& error) {
    // giflib gives no reason when the file ends before an image's code
    // size: a failure with every byte read is the file's end.
    const bool used_up = input_.at >= input_.bytes.size();
    if (code == D_GIF_ERR_READ_FAILED || code == D_GIF_ERR_EOF_TOO_SOON || (code == 0 && used_up)) {
      error = path_ + " ends early, in picture " + std::to_string(pictures_ + 1) + ": the file is cut short";
    } else {
      const char* reason = GifErrorString(code);
      error = path_ + " cannot be read as a GIF: " + (reason ? reason : "giflib failed");
    }
    return false;
  }
  Next damaged(std::string& error) {
    failed(gif_->Error, error);
    return Next::failed;
  }

  std::string path_;
  MemoryInput input_;
  GifFileType* gif_ = nullptr;
  int width_ = 0, height_ = 0;
  std::vector<uint32_t> canvas_, saved_;
  int previous_disposal_ = DISPOSAL_UNSPECIFIED;
  int previous_left_ = 0, previous_top_ = 0, previous_width_ = 0, previous_height_ = 0;
  uint64_t pictures_ = 0;
};

}  // namespace

std::unique_ptr<PictureSource> open_gif_source(const std::string& path, std::vector<uint8_t> bytes,
                                               std::string& error) {
  auto source = std::make_unique<GifSource>();
  if (!source->open(path, std::move(bytes), error)) return nullptr;
  return source;
}

}  // namespace frames
