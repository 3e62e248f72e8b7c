// Lossless animated WebP: every picture goes to libwebp's animation
// encoder as it comes (the encoder keeps only what it has compressed and
// the picture before), and the file is assembled at the end.
#include "host/webp_writer.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <cstring>

#include "host/output_file.h"
#include "host/shown_text.h"

namespace host {
namespace {

// libwebp's effort for lossless pictures, 0 to 9: the pictures of a
// sixteen-colour screen compress well early, and a recording must keep up.
constexpr int lossless_level = 2;

class WebpWriter : public AnimationWriter {
 public:
  ~WebpWriter() override {
    if (encoder_) WebPAnimEncoderDelete(encoder_);
  }

  bool open(const std::string& path, int width, int height, int loops, std::string& error) {
    width_ = width;
    height_ = height;
    if (!out_.open(path, error)) return false;
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&config_) ||
        !WebPConfigLosslessPreset(&config_, lossless_level))
      return failed("libwebp does not match its headers", error);
    options.anim_params.loop_count = loops;
    options.allow_mixed = 0;
    config_.lossless = 1;
    config_.exact = 1;
    encoder_ = WebPAnimEncoderNew(width, height, &options);
    if (!encoder_) return failed("out of memory", error);
    return true;
  }

 protected:
  bool write_picture(const pc::Picture& picture, uint64_t start_ms, uint64_t, std::string& error) override {
    if (picture.width != width_ || picture.height != height_)
      return failed("a picture of " + std::to_string(picture.width) + "x" + std::to_string(picture.height) +
                        " in an animation of " + std::to_string(width_) + "x" + std::to_string(height_),
                    error);
    if (start_ms > INT32_MAX) return failed("the animation is longer than WebP times reach", error);
    WebPPicture frame;
    if (!WebPPictureInit(&frame)) return failed("libwebp does not match its headers", error);
    frame.use_argb = 1;
    frame.width = width_;
    frame.height = height_;
    // 0x00RRGGBB words lie in memory as blue, green, red and a filler byte.
    const bool imported =
        WebPPictureImportBGRX(&frame, reinterpret_cast<const uint8_t*>(picture.rgb.data()), width_ * 4);
    const bool added = imported && WebPAnimEncoderAdd(encoder_, &frame, static_cast<int>(start_ms), &config_);
    WebPPictureFree(&frame);
    if (!added) return failed(imported ? WebPAnimEncoderGetError(encoder_) : "out of memory", error);
    return true;
  }

  bool complete(uint64_t end_ms, std::string& error) override {
    if (end_ms > INT32_MAX) return failed("the animation is longer than WebP times reach", error);
    if (!WebPAnimEncoderAdd(encoder_, nullptr, static_cast<int>(end_ms), nullptr))
      return failed(WebPAnimEncoderGetError(encoder_), error);
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAssemble(encoder_, &data)) return failed(WebPAnimEncoderGetError(encoder_), error);
    out_.write(data.bytes, data.size);
    WebPDataClear(&data);
    return out_.commit(error);
  }

 private:
  bool failed(const std::string& reason, std::string& error) {
    error = "cannot write " + shown_text(out_.path(), 4096) + ": " + reason;
    return false;
  }

  OutputFile out_;
  WebPAnimEncoder* encoder_ = nullptr;
  WebPConfig config_{};
  int width_ = 0, height_ = 0;
};

}  // namespace

std::unique_ptr<AnimationWriter> open_webp(const std::string& path, int width, int height, int loops,
                                           std::string& error) {
  auto writer = std::make_unique<WebpWriter>();
  if (!writer->open(path, width, height, loops, error)) return nullptr;
  return writer;
}

}  // namespace host
