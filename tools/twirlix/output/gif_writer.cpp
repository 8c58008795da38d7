#include "tools/twirlix/output/gif_writer.h"

#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "tools/common/replacing_file.h"
#include "tools/common/tool_error.h"
#include "tools/twirlix/output/quantizer.h"

namespace tools::twirlix {
namespace {

// A GIF palette holds 256 entries; the last one is kept free to mark a pixel as transparent.
constexpr int kPaletteColors = 255;
// The rows of a frame go to the spool file in batches of about this many bytes.
constexpr std::size_t kSpoolBatchBytes = std::size_t{1} << 20;

// Where pixel (x, y) of a picture `width` pixels wide sits in a row-by-row vector of one value
// per pixel. Every rectangle here lies on the screen, so none of the three is negative.
std::size_t pixel_at(int x, int y, int width) {
  assert(x >= 0 && y >= 0 && width >= 0);
  return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
         static_cast<std::size_t>(x);
}

// One GIF image: palette indices of its rectangle, row by row.
struct EncodedFrame {
  platform::Rect area;
  std::vector<GifPixelType> indices;
  int delay = 0;
};

class FrameEncoder {
 public:
  FrameEncoder(int width, int height, PaletteMapper& mapper, int transparent)
      : width_(width),
        canvas_(pixel_at(0, height, width)),
        mapper_(mapper),
        transparent_(transparent) {}

  // The first frame covers the screen and is opaque; a later one keeps only the pixels whose
  // index differs from what the viewer already shows, and none when nothing differs.
  // `pixels` holds the area's rows one after another, three bytes a pixel.
  std::optional<EncodedFrame> encode(const platform::Rect& area, const std::uint8_t* pixels,
                                     int delay, bool first) {
    std::vector<GifPixelType> indices(pixel_at(0, area.height, area.width));
    int top = area.height, bottom = -1, left = area.width, right = -1;
    for (int y = 0; y < area.height; ++y) {
      const std::uint8_t* p = pixels + 3 * pixel_at(0, y, area.width);
      for (int x = 0; x < area.width; ++x, p += 3) {
        const GifPixelType index = mapper_.index_of(platform::Color{p[0], p[1], p[2]});
        GifPixelType& shown = canvas_[pixel_at(area.left + x, area.top + y, width_)];
        GifPixelType& out = indices[pixel_at(x, y, area.width)];
        if (!first && index == shown) {
          out = static_cast<GifPixelType>(transparent_);
          continue;
        }
        out = index;
        shown = index;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    if (first) return EncodedFrame{area, std::move(indices), delay};
    if (bottom < 0) return std::nullopt;
    const platform::Rect used{area.left + left, area.top + top, right - left + 1, bottom - top + 1};
    std::vector<GifPixelType> kept;
    kept.reserve(pixel_at(0, used.height, used.width));
    for (int y = top; y <= bottom; ++y) {
      const auto row = indices.begin() + static_cast<std::ptrdiff_t>(y) * area.width;
      kept.insert(kept.end(), row + left, row + right + 1);
    }
    return EncodedFrame{used, std::move(kept), delay};
  }

 private:
  int width_;
  std::vector<GifPixelType> canvas_;
  PaletteMapper& mapper_;
  int transparent_;
};

struct MapDeleter {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColorMap = std::unique_ptr<ColorMapObject, MapDeleter>;

// giflib wants a power of two of at least 2 entries.
ColorMap make_color_map(const Palette& palette) {
  int size = 2;
  while (size < static_cast<int>(palette.colors.size()) + 1) size *= 2;
  ColorMap map(GifMakeMapObject(size, nullptr));
  if (!map) throw tools::common::failure("out of memory for the GIF palette");
  for (int i = 0; i < size; ++i) {
    const platform::Color c =
        i < static_cast<int>(palette.colors.size())
            ? palette.colors[static_cast<std::size_t>(i)]  // i is not negative
            : platform::Color{};
    map->Colors[i] = GifColorType{c.red, c.green, c.blue};
  }
  return map;
}

// Writes through a ReplacingFile: the animation takes the target's place only once giflib has
// written and closed all of it; on any failure the target is left as it was.
class GifFile {
 public:
  explicit GifFile(const std::string& path) : file_(path) {
    // giflib closes the descriptor it is given; the temporary file stays file_'s.
    const int copy = ::dup(file_.descriptor());
    if (copy < 0) file_.fail(std::strerror(errno));
    int error = 0;
    gif_ = EGifOpenFileHandle(copy, &error);  // owns the copy once it succeeds
    if (gif_ == nullptr) {
      ::close(copy);
      fail(error);
    }
  }
  ~GifFile() {
    if (gif_ != nullptr) {
      int error = 0;
      EGifCloseFile(gif_, &error);
    }
  }
  GifFile(const GifFile&) = delete;
  GifFile& operator=(const GifFile&) = delete;

  GifFileType* get() { return gif_; }
  void check(int result) {
    if (result == GIF_ERROR) fail(gif_->Error);
  }
  void close() {
    int error = 0;
    GifFileType* gif = gif_;
    gif_ = nullptr;
    if (EGifCloseFile(gif, &error) == GIF_ERROR) fail(error);
    file_.commit();
  }

 private:
  // A failed write or close leaves the system's reason in errno; giflib's text alone hides it.
  [[noreturn]] void fail(int error) const {
    const int system_error = errno;
    const char* reason = GifErrorString(error);
    std::string text = reason ? reason : "GIF error";
    if ((error == E_GIF_ERR_WRITE_FAILED || error == E_GIF_ERR_CLOSE_FAILED) && system_error != 0)
      text += std::string(" (") + std::strerror(system_error) + ")";
    file_.fail(text);
  }

  tools::common::ReplacingFile file_;
  GifFileType* gif_ = nullptr;
};

void put_loop_forever(GifFile& file) {
  static const char kApplication[] = "NETSCAPE2.0";
  static const GifByteType kLoop[] = {1, 0, 0};  // sub-block 1, loop count 0: for ever
  file.check(EGifPutExtensionLeader(file.get(), APPLICATION_EXT_FUNC_CODE));
  file.check(EGifPutExtensionBlock(file.get(), 11, kApplication));
  file.check(EGifPutExtensionBlock(file.get(), 3, kLoop));
  file.check(EGifPutExtensionTrailer(file.get()));
}

void put_frame(GifFile& file, const EncodedFrame& frame, int transparent) {
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = std::clamp(frame.delay, kMinGifDelay, kMaxGifDelay);
  control.TransparentColor = transparent;
  GifByteType extension[4];
  const std::size_t length = EGifGCBToExtension(&control, extension);
  file.check(
      EGifPutExtension(file.get(), GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension));
  file.check(EGifPutImageDesc(file.get(), frame.area.left, frame.area.top, frame.area.width,
                              frame.area.height, false, nullptr));
  for (int y = 0; y < frame.area.height; ++y) {
    // giflib takes a non-const line but does not change it.
    auto* line = const_cast<GifPixelType*>(frame.indices.data() + pixel_at(0, y, frame.area.width));
    file.check(EGifPutLine(file.get(), line, frame.area.width));
  }
}

}  // namespace

GifAnimation::GifAnimation(int width, int height, const std::string& path)
    : width_(width), height_(height), spool_(path) {}

void GifAnimation::add_frame(const platform::Surface& screen, std::optional<platform::Rect> changed,
                             int delay) {
  assert(screen.width() == width_ && screen.height() == height_);
  if (!frames_.empty() && !changed) {
    frames_.back().delay += delay;
    return;
  }
  const platform::Rect area = frames_.empty() ? platform::Rect{0, 0, width_, height_} : *changed;
  assert(area.left >= 0 && area.top >= 0 && area.left + area.width <= width_ &&
         area.top + area.height <= height_);
  const std::size_t row_bytes = 3 * static_cast<std::size_t>(area.width);
  const std::size_t batch_rows = std::max<std::size_t>(1, kSpoolBatchBytes / row_bytes);
  std::optional<std::uint64_t> offset;
  for (int y = 0; y < area.height;) {
    const int rows = static_cast<int>(
        std::min<std::size_t>(batch_rows, static_cast<std::size_t>(area.height - y)));
    row_bytes_.resize(row_bytes * static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
      const std::uint8_t* row =
          screen.row(area.top + y + r) + 3 * static_cast<std::size_t>(area.left);
      std::memcpy(row_bytes_.data() + row_bytes * static_cast<std::size_t>(r), row, row_bytes);
      histogram_.add_row(row, area.width);
    }
    const std::uint64_t at = spool_.append(row_bytes_.data(), row_bytes_.size());
    if (!offset) offset = at;
    y += rows;
  }
  frames_.push_back(Frame{area, offset.value_or(0), delay});
}

void GifAnimation::lengthen_last(int delay) {
  if (!frames_.empty()) frames_.back().delay += delay;
}

int GifAnimation::write(const std::string& path) const {
  if (frames_.empty())
    throw tools::common::failure("cannot write '" + path + "': the animation has no frame");
  const Palette palette = make_palette(histogram_, kPaletteColors);
  const int transparent = static_cast<int>(palette.colors.size());
  PaletteMapper mapper(palette);
  FrameEncoder encoder(width_, height_, mapper, transparent);
  const ColorMap map = make_color_map(palette);
  GifFile file(path);
  EGifSetGifVersion(file.get(), true);
  file.check(EGifPutScreenDesc(file.get(), width_, height_, 8, 0, map.get()));
  put_loop_forever(file);
  // Each image waits until the next is known to differ: one that the palette made look like it
  // only lengthens it.
  std::optional<EncodedFrame> waiting;
  int images = 0;
  std::vector<std::uint8_t> pixels;
  for (std::size_t i = 0; i < frames_.size(); ++i) {
    const Frame& frame = frames_[i];
    pixels.resize(3 * static_cast<std::size_t>(frame.area.width) *
                  static_cast<std::size_t>(frame.area.height));
    spool_.read(frame.offset, pixels.data(), pixels.size());
    std::optional<EncodedFrame> image =
        encoder.encode(frame.area, pixels.data(), frame.delay, i == 0);
    if (!image) {
      waiting->delay += frame.delay;
      continue;
    }
    if (waiting) put_frame(file, *waiting, images++ == 0 ? NO_TRANSPARENT_COLOR : transparent);
    waiting = std::move(image);
  }
  put_frame(file, *waiting, images++ == 0 ? NO_TRANSPARENT_COLOR : transparent);
  file.close();
  return images;
}

std::unique_ptr<Animation> make_gif_animation(const std::string& path, int width, int height) {
  return std::make_unique<GifAnimation>(width, height, path);
}

int gif_delay(unsigned long long milliseconds) {
  const unsigned long long hundredths = (milliseconds + 5) / 10;
  return static_cast<int>(std::clamp<unsigned long long>(hundredths, kMinGifDelay, kMaxGifDelay));
}

}  // namespace tools::twirlix
