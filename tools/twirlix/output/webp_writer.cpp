#include "tools/twirlix/output/webp_writer.h"

#include <sched.h>
#include <webp/mux.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>

#include "tools/common/replacing_file.h"
#include "tools/common/tool_error.h"
#include "tools/twirlix/output/webp_image.h"

namespace tools::twirlix {
namespace {

// The rows of a frame go to the spool file, and come back from it, in batches of about this
// many bytes.
constexpr std::size_t kSpoolBatchBytes = std::size_t{1} << 20;
constexpr int kDefaultThreads = 2;

int batch_rows(std::size_t row_bytes) {
  return static_cast<int>(std::max<std::size_t>(1, kSpoolBatchBytes / row_bytes));
}

class Mux {
 public:
  Mux() : mux_(WebPMuxNew()) {
    if (mux_ == nullptr) throw tools::common::failure("libwebp: out of memory for the animation");
  }
  ~Mux() { WebPMuxDelete(mux_); }
  Mux(const Mux&) = delete;
  Mux& operator=(const Mux&) = delete;
  WebPMux* get() { return mux_; }

 private:
  WebPMux* mux_;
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

// "cannot write 'x.webp': libwebp cannot add a frame: out of memory"
void check(WebPMuxError error, const std::string& path, const char* what) {
  if (error == WEBP_MUX_OK) return;
  throw tools::common::failure(
      "cannot write '" + path + "': libwebp cannot " + what + ": " +
      (error == WEBP_MUX_MEMORY_ERROR ? "out of memory" : "error " + std::to_string(error)));
}

// The same for the errors of an image, which do not name the file.
template <typename Step>
auto naming(const std::string& path, const Step& step) {
  try {
    return step();
  } catch (const tools::common::ToolError& error) {
    throw tools::common::failure("cannot write '" + path + "': " + error.what());
  }
}

int frame_milliseconds(long long delay) {
  return static_cast<int>(std::clamp(10 * delay, 0LL, kMaxWebpFrameMilliseconds));
}

// Through a ReplacingFile: on any failure whatever was at `path` stays as it was.
void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  tools::common::ReplacingFile file(path);
  file.write(bytes.data(), bytes.size());
  file.commit();
}

// Runs `work(i)` for every i below `count`, on the calling thread and up to `threads - 1` more,
// each taking the next i left. When some throw, the others stop taking more and the exception
// of the lowest i is thrown, whichever thread got there first. A thread that cannot start is
// done without: the same work is done by the others.
template <typename Work>
void run_on_threads(std::size_t count, int threads, const Work& work) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::vector<std::exception_ptr> errors(count);
  const auto worker = [&] {
    for (std::size_t i = next++; i < count && !failed; i = next++) {
      try {
        work(i);
      } catch (...) {
        errors[i] = std::current_exception();
        failed = true;
      }
    }
  };
  {
    std::vector<std::jthread> helpers;
    try {
      for (int t = 1; t < threads && static_cast<std::size_t>(t) < count; ++t)
        helpers.emplace_back(worker);
    } catch (const std::system_error&) {
      // Fewer helpers, the same work.
    }
    worker();
  }
  for (const std::exception_ptr& error : errors) {
    if (error) std::rethrow_exception(error);
  }
}

}  // namespace

platform::Rect webp_frame_area(const platform::Rect& changed) {
  const int left = changed.left & ~1;
  const int top = changed.top & ~1;
  return {left, top, changed.left + changed.width - left, changed.top + changed.height - top};
}

int webp_encoding_threads() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 1;
  return std::clamp(CPU_COUNT(&allowed), 1, kDefaultThreads);
}

WebpAnimation::WebpAnimation(int width, int height, const std::string& path)
    : width_(width), height_(height), spool_(path) {
  if (width < 1 || height < 1 || width > kMaxWebpSide || height > kMaxWebpSide) {
    throw tools::common::usage_error("a WebP holds at most " + std::to_string(kMaxWebpSide) +
                                     " pixels a side; the screen is " + std::to_string(width) +
                                     "x" + std::to_string(height));
  }
}

void WebpAnimation::add_frame(const platform::Surface& screen,
                              std::optional<platform::Rect> changed, int delay) {
  assert(screen.width() == width_ && screen.height() == height_);
  assert(assembled_.empty());
  if (!frames_.empty() && !changed) {
    frames_.back().delay += delay;
    return;
  }
  const platform::Rect area =
      frames_.empty() ? platform::Rect{0, 0, width_, height_} : webp_frame_area(*changed);
  assert(area.left >= 0 && area.top >= 0 && area.width > 0 && area.height > 0 &&
         area.left + area.width <= width_ && area.top + area.height <= height_);
  const std::size_t row_bytes = 3 * static_cast<std::size_t>(area.width);
  const int rows_a_batch = batch_rows(row_bytes);
  std::vector<std::uint8_t> batch;
  std::optional<std::uint64_t> offset;
  for (int y = 0; y < area.height; y += rows_a_batch) {
    const int rows = std::min(rows_a_batch, area.height - y);
    batch.resize(row_bytes * static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
      std::memcpy(batch.data() + row_bytes * static_cast<std::size_t>(r),
                  screen.row(area.top + y + r) + 3 * static_cast<std::size_t>(area.left),
                  row_bytes);
    }
    const std::uint64_t at = spool_.append(batch.data(), batch.size());
    if (!offset) offset = at;
  }
  frames_.push_back(Frame{area, offset.value_or(0), delay});
}

void WebpAnimation::lengthen_last(int delay) {
  if (!frames_.empty()) frames_.back().delay += delay;
}

std::vector<std::uint8_t> WebpAnimation::encode_frame(const Frame& frame,
                                                      const std::string& path) const {
  WebpImage image = naming(path, [&] { return WebpImage(frame.area.width, frame.area.height); });
  const std::size_t row_bytes = 3 * static_cast<std::size_t>(frame.area.width);
  const int rows_a_batch = batch_rows(row_bytes);
  std::vector<std::uint8_t> batch;
  for (int y = 0; y < frame.area.height; y += rows_a_batch) {
    const int rows = std::min(rows_a_batch, frame.area.height - y);
    batch.resize(row_bytes * static_cast<std::size_t>(rows));
    spool_.read(frame.offset + row_bytes * static_cast<std::size_t>(y), batch.data(), batch.size());
    image.set_rows(y, rows, batch.data());
  }
  const bool whole = frame.area.width == width_ && frame.area.height == height_;
  return naming(path,
                [&] { return image.encode(whole ? kWholeScreenEffort : kChangedRectangleEffort); });
}

// Every frame is its own image, drawn over the last one without blending and left in place:
// the canvas after frame i is exactly the screen of frame i.
std::vector<std::uint8_t> WebpAnimation::assemble(const std::string& path, int threads) const {
  std::vector<std::vector<std::uint8_t>> images(frames_.size());
  run_on_threads(frames_.size(), threads,
                 [&](std::size_t i) { images[i] = encode_frame(frames_[i], path); });
  Mux mux;
  check(WebPMuxSetCanvasSize(mux.get(), width_, height_), path, "size the animation");
  WebPMuxAnimParams params{};
  params.bgcolor = 0xFFFFFFFF;
  params.loop_count = 0;  // for ever
  check(WebPMuxSetAnimationParams(mux.get(), &params), path, "make the animation");
  for (std::size_t i = 0; i < frames_.size(); ++i) {
    WebPMuxFrameInfo info{};
    info.bitstream = WebPData{images[i].data(), images[i].size()};
    info.x_offset = frames_[i].area.left;
    info.y_offset = frames_[i].area.top;
    info.duration = frame_milliseconds(frames_[i].delay);
    info.id = WEBP_CHUNK_ANMF;
    info.dispose_method = WEBP_MUX_DISPOSE_NONE;
    info.blend_method = WEBP_MUX_NO_BLEND;
    check(WebPMuxPushFrame(mux.get(), &info, 1), path, "add a frame");
    std::vector<std::uint8_t>().swap(images[i]);
  }
  Data data;
  check(WebPMuxAssemble(mux.get(), data.get()), path, "assemble the animation");
  return {data.get()->bytes, data.get()->bytes + data.get()->size};
}

int WebpAnimation::write(const std::string& path) const {
  return write(path, webp_encoding_threads());
}

int WebpAnimation::write(const std::string& path, int threads) const {
  if (frames_.empty())
    throw tools::common::failure("cannot write '" + path + "': the animation has no frame");
  if (assembled_.empty()) {
    assembled_ = assemble(path, std::max(1, threads));
  }
  write_bytes(path, assembled_);
  return frame_count();
}

std::unique_ptr<Animation> make_webp_animation(const std::string& path, int width, int height) {
  return std::make_unique<WebpAnimation>(width, height, path);
}

}  // namespace tools::twirlix
