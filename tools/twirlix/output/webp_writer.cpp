#include "tools/twirlix/output/webp_writer.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <cassert>
#include <climits>

#include "tools/common/replacing_file.h"
#include "tools/common/tool_error.h"

namespace tools::twirlix {
namespace {

struct EncoderDeleter {
  void operator()(WebPAnimEncoder* encoder) const { WebPAnimEncoderDelete(encoder); }
};

class Picture {
 public:
  Picture() {
    if (!WebPPictureInit(&picture_)) throw tools::common::failure("libwebp: version mismatch");
  }
  ~Picture() { WebPPictureFree(&picture_); }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  WebPPicture* get() { return &picture_; }

 private:
  WebPPicture picture_;
};

class Data {
 public:
  Data() { WebPDataInit(&data_); }
  ~Data() { WebPDataClear(&data_); }
  Data(const Data&) = delete;
  Data& operator=(const Data&) = delete;
  WebPData* get() { return &data_; }

 private:
  WebPData data_;
};

// Lossless and exact. The lowest effort: a screen is mostly flat colour and already small, and a
// higher one costs several times the time for a few per cent.
WebPConfig lossless_config() {
  WebPConfig config;
  if (!WebPConfigInit(&config)) throw tools::common::failure("libwebp: version mismatch");
  config.lossless = 1;
  config.exact = 1;
  config.method = 0;
  config.quality = 0;
  return config;
}

// Timestamps are ints in milliseconds; an animation longer than that can say is held at its end.
int timestamp(long long milliseconds) {
  return static_cast<int>(milliseconds < INT_MAX ? milliseconds : INT_MAX);
}

// Through a ReplacingFile: on any failure whatever was at `path` stays as it was.
void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  tools::common::ReplacingFile file(path);
  file.write(bytes.data(), bytes.size());
  file.commit();
}

}  // namespace

struct WebpAnimation::Encoder {
  std::unique_ptr<WebPAnimEncoder, EncoderDeleter> encoder;
  WebPConfig config = lossless_config();
};

WebpAnimation::WebpAnimation(int width, int height)
    : width_(width), height_(height), encoder_(std::make_unique<Encoder>()) {
  if (width < 1 || height < 1 || width > kMaxWebpSide || height > kMaxWebpSide) {
    throw tools::common::usage_error("a WebP holds at most " + std::to_string(kMaxWebpSide) +
                                     " pixels a side; the screen is " + std::to_string(width) +
                                     "x" + std::to_string(height));
  }
  WebPAnimEncoderOptions options;
  if (!WebPAnimEncoderOptionsInit(&options))
    throw tools::common::failure("libwebp: version mismatch");
  options.anim_params.loop_count = 0;  // for ever
  options.allow_mixed = 0;
  encoder_->encoder.reset(WebPAnimEncoderNew(width, height, &options));
  if (!encoder_->encoder) throw tools::common::failure("libwebp: out of memory for the animation");
}

WebpAnimation::~WebpAnimation() = default;

void WebpAnimation::add_frame(const platform::Surface& screen, int delay) {
  const bool same = frames_ > 0 && screen == last_;
  add_frame(screen, same ? std::nullopt : std::optional(platform::Rect{0, 0, width_, height_}),
            delay);
  if (!same) last_ = screen;
}

void WebpAnimation::lengthen_last(int delay) {
  elapsed_ms_ += 10LL * delay;
}

void WebpAnimation::add_frame(const platform::Surface& screen,
                              std::optional<platform::Rect> changed, int delay) {
  assert(screen.width() == width_ && screen.height() == height_);
  assert(assembled_.empty());
  if (frames_ > 0 && !changed) {
    elapsed_ms_ += 10LL * delay;
    return;
  }
  Picture picture;
  picture.get()->use_argb = 1;
  picture.get()->width = width_;
  picture.get()->height = height_;
  if (!WebPPictureImportBGR(picture.get(), screen.data(), static_cast<int>(screen.stride())) ||
      !WebPAnimEncoderAdd(encoder_->encoder.get(), picture.get(), timestamp(elapsed_ms_),
                          &encoder_->config)) {
    throw tools::common::failure(std::string("libwebp cannot encode a frame: ") +
                                 WebPAnimEncoderGetError(encoder_->encoder.get()));
  }
  ++frames_;
  elapsed_ms_ += 10LL * delay;
}

int WebpAnimation::write(const std::string& path) const {
  if (frames_ == 0)
    throw tools::common::failure("cannot write '" + path + "': the animation has no frame");
  if (assembled_.empty()) {
    WebPAnimEncoder* encoder = encoder_->encoder.get();
    Data data;
    if (!WebPAnimEncoderAdd(encoder, nullptr, timestamp(elapsed_ms_), nullptr) ||
        !WebPAnimEncoderAssemble(encoder, data.get())) {
      throw tools::common::failure("cannot write '" + path +
                                   "': " + WebPAnimEncoderGetError(encoder));
    }
    assembled_.assign(data.get()->bytes, data.get()->bytes + data.get()->size);
  }
  write_bytes(path, assembled_);
  return frames_;
}

std::unique_ptr<Animation> make_webp_animation(const std::string& /*path*/, int width, int height) {
  return std::make_unique<WebpAnimation>(width, height);
}

}  // namespace tools::twirlix
