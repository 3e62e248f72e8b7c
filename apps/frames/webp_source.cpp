// Animated (or still) WebP through libwebp's animation decoder, which
// composes each frame onto the canvas as browsers do. The canvas size is
// read with the demuxer and checked before the decoder takes memory for it.
#include <webp/demux.h>

#include "apps/frames/picture_source.h"

namespace frames {
namespace {

class WebpSource : public PictureSource {
 public:
  ~WebpSource() override {
    if (decoder_) WebPAnimDecoderDelete(decoder_);
  }

  bool open(const std::string& path, std::vector<uint8_t> bytes, std::string& error) {
    path_ = path;
    bytes_ = std::move(bytes);
    const WebPData data{bytes_.data(), bytes_.size()};
    WebPDemuxer* demux = WebPDemux(&data);
    if (!demux) {
      error = path_ + " cannot be read as a WebP: it is damaged or cut short";
      return false;
    }
    width_ = static_cast<int64_t>(WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH));
    height_ = static_cast<int64_t>(WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT));
    WebPDemuxDelete(demux);
    if (width_ > largest_picture_side || height_ > largest_picture_side ||
        uint64_t(width_ * height_) > largest_source_pixels) {
      error = path_ + ": its canvas is " + std::to_string(width_) + "x" + std::to_string(height_) +
              ", larger than the " + std::to_string(largest_source_pixels) + " pixels taken";
      return false;
    }
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) {
      error = "libwebp does not match its headers";
      return false;
    }
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    decoder_ = WebPAnimDecoderNew(&data, &options);
    if (!decoder_) {
      error = path_ + " cannot be read as a WebP: it is damaged or cut short";
      return false;
    }
    return true;
  }

  Next next(pc::Picture& picture, uint32_t& delay_ms, std::string& error) override {
    if (!WebPAnimDecoderHasMoreFrames(decoder_)) return Next::end;
    uint8_t* rgba = nullptr;
    int timestamp_ms = 0;
    if (!WebPAnimDecoderGetNext(decoder_, &rgba, &timestamp_ms)) {
      error =
          path_ + ": picture " + std::to_string(pictures_ + 1) + " cannot be decoded; the file is damaged";
      return Next::failed;
    }
    ++pictures_;
    picture.width = static_cast<int>(width_);
    picture.height = static_cast<int>(height_);
    picture.rgb.resize(size_t(width_ * height_));
    for (size_t i = 0; i < picture.rgb.size(); ++i) {
      const uint8_t* p = rgba + 4 * i;
      const auto over_black = [&](uint8_t v) { return uint32_t((v * p[3] + 127) / 255); };
      picture.rgb[i] = over_black(p[0]) << 16 | over_black(p[1]) << 8 | over_black(p[2]);
    }
    // The decoder gives each frame's end; a frame of no time shows as a
    // browser shows it, for 100 ms.
    const int shown = timestamp_ms - last_timestamp_ms_;
    last_timestamp_ms_ = timestamp_ms;
    delay_ms = shown <= 10 ? 100 : static_cast<uint32_t>(shown);
    return Next::picture;
  }

 private:
  std::string path_;
  std::vector<uint8_t> bytes_;  // the decoder reads from them
  WebPAnimDecoder* decoder_ = nullptr;
  int64_t width_ = 0, height_ = 0;
  int last_timestamp_ms_ = 0;
  uint64_t pictures_ = 0;
};

}  // namespace

std::unique_ptr<PictureSource> open_webp_source(const std::string& path, std::vector<uint8_t> bytes,
                                                std::string& error) {
  auto source = std::make_unique<WebpSource>();
  if (!source->open(path, std::move(bytes), error)) return nullptr;
  return source;
}

}  // namespace frames
