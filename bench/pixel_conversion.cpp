// The X11 display's pixel conversion between our 24-bit pictures and a server's 32-bit images.
//
//   to_image/<path>/<size>, to_surface/<path>/<size>   each row path of platform/pixel_rows over
//       a whole 1920 × 1080 or 3840 × 2160 picture, each conversion paired with a memcpy of the
//       picture's bytes between the same two buffers (`vs_memcpy`);
//   memcpy/image_bytes/<size>, memcpy/surface_bytes/<size>   a memcpy alone, of 4 or 3 bytes a
//       pixel;
//   paint_shm/1920x1080/...   a paint of the whole screen over MIT-SHM: the bare XShmPutImage of
//       what the segment holds, a memcpy into the segment and the put, each path's conversion
//       into the segment and the put, and the X11 display's own write (the best path), each
//       paired with a memcpy and put (`vs_memcpy_put`); capture_shm/... the display's read.
//
// The paint and capture cases run on an Xvfb of 1920 × 1080 that this program starts itself
// (-displayfd, stopped at exit); without Xvfb they are skipped with the reason. See
// bench/README.md.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <benchmark/benchmark.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "platform/pixel_rows/word_conversion.h"
#include "platform/surface.h"
#include "platform/x11_display.h"
#include "tests/support/x_server.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::Surface;
using platform::pixel_rows::RowPath;
using platform::pixel_rows::WordOrder;

struct Size {
  int width;
  int height;
};

const Size sizes[] = {{1920, 1080}, {3840, 2160}};
constexpr Size screen{1920, 1080};

std::string label(Size size) {
  return std::to_string(size.width) + "x" + std::to_string(size.height);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

Surface random_surface(Size size) {
  std::mt19937 random(7);
  Surface surface(size.width, size.height);
  for (int y = 0; y < size.height; ++y) {
    std::uint8_t* row = surface.row(y);
    for (std::size_t i = 0; i < 3 * static_cast<std::size_t>(size.width); ++i) {
      row[i] = static_cast<std::uint8_t>(random());
    }
  }
  return surface;
}

// Blue-first words (the LSBFirst images of an x86 server), rows of 4 × width bytes as MIT-SHM
// images have them.
struct Words {
  std::uint8_t* data;
  Size size;

  std::span<std::uint8_t> row(int y) const {
    const std::size_t line = 4 * static_cast<std::size_t>(size.width);
    return {data + static_cast<std::size_t>(y) * line, line};
  }
};

// The whole picture, row by row, as the X11 display's transfers convert it.
void to_words(RowPath path, const Surface& surface, const Words& words) {
  for (int y = 0; y < surface.height(); ++y) {
    platform::pixel_rows::pixels_to_words(
        path, WordOrder::blue_first,
        {surface.row(y), 3 * static_cast<std::size_t>(surface.width())}, words.row(y));
  }
}

void to_pixels(RowPath path, const Words& words, Surface& surface) {
  for (int y = 0; y < surface.height(); ++y) {
    platform::pixel_rows::words_to_pixels(
        path, WordOrder::blue_first, words.row(y),
        {surface.row(y), 3 * static_cast<std::size_t>(surface.width())});
  }
}

bool skip_unavailable(benchmark::State& state, RowPath path) {
  if (platform::pixel_rows::row_path_available(path)) return false;
  state.SkipWithError("this processor cannot run this path");
  return true;
}

// A memcpy of the picture's bytes from one buffer to the other.
double copy_time(std::uint8_t* to, const std::uint8_t* from, std::size_t bytes) {
  const Clock::time_point start = Clock::now();
  std::memcpy(to, from, bytes);
  benchmark::ClobberMemory();
  return seconds_since(start);
}

enum class Direction { to_image, to_surface };

// Each conversion is followed, outside the benchmark's own timing, by a memcpy of the picture's
// bytes (3 a pixel) between the same two buffers in the same direction: the copy the conversion
// would be without its shuffle, on the same memory in the same state (the machine is shared and
// its speed drifts). `vs_memcpy` is the median of the ratios of each conversion to the memcpy
// measured next to it.
void run_conversion(benchmark::State& state, Direction direction, RowPath path, Size size) {
  if (skip_unavailable(state, path)) return;
  Surface surface = random_surface(size);
  std::vector<std::uint8_t> image(4 * static_cast<std::size_t>(size.width) *
                                  static_cast<std::size_t>(size.height));
  const Words words{image.data(), size};
  to_words(RowPath::portable, surface, words);
  const bool to_image = direction == Direction::to_image;
  std::vector<double> conversions, copies, ratios;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    if (to_image) {
      to_words(path, surface, words);
    } else {
      to_pixels(path, words, surface);
    }
    benchmark::ClobberMemory();
    const double conversion = seconds_since(start);
    state.PauseTiming();
    const double memcpy_time = to_image
                                   ? copy_time(image.data(), surface.data(), surface.size_bytes())
                                   : copy_time(surface.data(), image.data(), surface.size_bytes());
    state.ResumeTiming();
    conversions.push_back(conversion);
    copies.push_back(memcpy_time);
    ratios.push_back(conversion / memcpy_time);
  }
  state.counters["ms"] = 1e3 * median(conversions);
  state.counters["memcpy_ms"] = 1e3 * median(copies);
  state.counters["vs_memcpy"] = median(ratios);
}

// A memcpy alone, of the image's bytes (4 a pixel) or of the picture's (3 a pixel, rows padded).
void run_memcpy(benchmark::State& state, Size size, std::size_t bytes_per_pixel) {
  const std::size_t line = bytes_per_pixel == 4
                               ? 4 * static_cast<std::size_t>(size.width)
                               : platform::dib_stride(static_cast<std::uint64_t>(size.width));
  std::vector<std::uint8_t> from(line * static_cast<std::size_t>(size.height), 1), to(from.size());
  std::vector<double> times;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::ClobberMemory();
    times.push_back(seconds_since(start));
  }
  state.counters["ms"] = 1e3 * median(times);
}

struct DisplayCloser {
  void operator()(::Display* display) const { XCloseDisplay(display); }
};

// The private Xvfb of the paint cases, started by the first of them and stopped at exit. One
// connection stays open all along: an X server resets when its last client leaves, and refuses
// the connections that come during the reset, which would be the next case's.
class PrivateServer {
 public:
  PrivateServer()
      : server_(test_support::XServerOptions{screen.width, screen.height, true}),
        keeper_(server_.started() ? XOpenDisplay(server_.display().c_str()) : nullptr) {}

  const test_support::XServer& server() const { return server_; }

 private:
  test_support::XServer server_;
  std::unique_ptr<::Display, DisplayCloser> keeper_;
};

const test_support::XServer& x_server() {
  static const PrivateServer running;
  return running.server();
}

bool skip_without_server(benchmark::State& state) {
  if (x_server().started()) return false;
  state.SkipWithError(("no Xvfb: " + x_server().failure()).c_str());
  return true;
}

// A MIT-SHM image of the whole screen on its own connection: the segment is marked for removal
// once the server has attached it, and detached and unmapped with the object.
class SharedImage {
 public:
  explicit SharedImage(const std::string& name) : display_(XOpenDisplay(name.c_str())) {
    if (!display_ || !XShmQueryExtension(display_.get())) return;
    const int screen_number = DefaultScreen(display_.get());
    image_ = XShmCreateImage(display_.get(), DefaultVisual(display_.get(), screen_number), 24,
                             ZPixmap, nullptr, &info_, static_cast<unsigned>(screen.width),
                             static_cast<unsigned>(screen.height));
    if (image_ == nullptr) return;
    info_.shmid = shmget(
        IPC_PRIVATE,
        static_cast<std::size_t>(image_->bytes_per_line) * static_cast<std::size_t>(image_->height),
        IPC_CREAT | 0600);
    if (info_.shmid < 0) return;
    void* address = shmat(info_.shmid, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
      shmctl(info_.shmid, IPC_RMID, nullptr);
      return;
    }
    info_.shmaddr = image_->data = static_cast<char*>(address);
    info_.readOnly = False;
    attached_ = XShmAttach(display_.get(), &info_) != 0;
    XSync(display_.get(), False);
    shmctl(info_.shmid, IPC_RMID, nullptr);  // the server has it: nobody else needs to find it
  }

  ~SharedImage() {
    if (attached_) XShmDetach(display_.get(), &info_);
    if (display_) XSync(display_.get(), False);
    if (info_.shmaddr != nullptr) shmdt(info_.shmaddr);
    if (image_ != nullptr) {  // the header alone: the segment is ours
      image_->data = nullptr;
      image_->obdata = nullptr;
      XDestroyImage(image_);
    }
  }

  SharedImage(const SharedImage&) = delete;
  SharedImage& operator=(const SharedImage&) = delete;

  // A 32-bit, LSBFirst image of 4 × width bytes a row: what the conversions below write.
  bool usable() const {
    return attached_ && image_->bits_per_pixel == 32 && image_->byte_order == LSBFirst &&
           image_->bytes_per_line == 4 * screen.width;
  }
  Words words() const { return Words{reinterpret_cast<std::uint8_t*>(image_->data), screen}; }

  // Puts the image on the root window and waits until the server has it.
  void put() {
    ::Display* display = display_.get();
    const Window root = DefaultRootWindow(display);
    XShmPutImage(display, root, DefaultGC(display, DefaultScreen(display)), image_, 0, 0, 0, 0,
                 static_cast<unsigned>(screen.width), static_cast<unsigned>(screen.height), False);
    XSync(display, False);
  }

 private:
  std::unique_ptr<::Display, DisplayCloser> display_;
  XShmSegmentInfo info_{};
  XImage* image_ = nullptr;
  bool attached_ = false;
};

// How a paint fills the segment before its put.
enum class Fill { none, copy, convert };

// The segment of one paint case and the pictures it is filled from.
class Paint {
 public:
  explicit Paint(const std::string& display)
      : image_(display),
        source_(random_surface(screen)),
        converted_(4 * static_cast<std::size_t>(screen.width) *
                   static_cast<std::size_t>(screen.height)) {
    to_words(RowPath::portable, source_, Words{converted_.data(), screen});
    if (usable()) std::memcpy(image_.words().data, converted_.data(), converted_.size());
  }

  bool usable() const { return image_.usable(); }

  // One paint, filled as asked, and its time.
  double measure(Fill fill, RowPath path) {
    const Clock::time_point start = Clock::now();
    if (fill == Fill::copy) std::memcpy(image_.words().data, converted_.data(), converted_.size());
    if (fill == Fill::convert) to_words(path, source_, image_.words());
    image_.put();
    return seconds_since(start);
  }

 private:
  SharedImage image_;
  const Surface source_;
  std::vector<std::uint8_t> converted_;
};

// The bare put of what the segment holds; a memcpy into the segment of an image converted
// beforehand, then the put: what any new picture costs at least; or a path's conversion into
// the segment, then the put. Each paint that fills the segment is followed, outside the
// benchmark's own timing, by a memcpy and put, and `vs_memcpy_put` is the median of the ratios
// of each to the one next to it.
void run_paint(benchmark::State& state, Fill fill, RowPath path) {
  if (skip_without_server(state) || (fill == Fill::convert && skip_unavailable(state, path))) {
    return;
  }
  Paint paint(x_server().display());
  if (!paint.usable()) {
    state.SkipWithError("the server gives no 32-bit LSBFirst MIT-SHM image of the screen");
    return;
  }
  std::vector<double> times, ratios;
  for (auto _ : state) {
    const double time = paint.measure(fill, path);
    times.push_back(time);
    if (fill == Fill::none) continue;
    state.PauseTiming();
    ratios.push_back(time / paint.measure(Fill::copy, path));
    state.ResumeTiming();
  }
  state.counters["ms"] = 1e3 * median(times);
  if (!ratios.empty()) state.counters["vs_memcpy_put"] = median(ratios);
}

// The X11 display's own screen write or read of the whole screen, over MIT-SHM. Each write is
// followed by a memcpy and put as in run_paint, for `vs_memcpy_put`.
void run_display(benchmark::State& state, bool write) {
  if (skip_without_server(state)) return;
  const auto display = platform::make_x11_display(platform::X11Options{x_server().display(), true});
  Paint paint(x_server().display());
  if (!display->shared_memory() || !paint.usable()) {
    state.SkipWithError("the server does not offer MIT-SHM");
    return;
  }
  Surface picture = random_surface(screen);
  std::vector<double> times, ratios;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    if (write) {
      display->write(0, 0, picture);
    } else {
      display->read(0, 0, picture);
    }
    const double time = seconds_since(start);
    times.push_back(time);
    if (!write) continue;
    state.PauseTiming();
    ratios.push_back(time / paint.measure(Fill::copy, RowPath::portable));
    state.ResumeTiming();
  }
  state.counters["ms"] = 1e3 * median(times);
  if (!ratios.empty()) state.counters["vs_memcpy_put"] = median(ratios);
}

benchmark::internal::Benchmark* timed(benchmark::internal::Benchmark* benchmark) {
  return benchmark->Unit(benchmark::kMillisecond)->MinTime(0.3);
}

const bool registered = [] {
  using platform::pixel_rows::row_path_name;
  for (const Size size : sizes) {
    for (const RowPath path : platform::pixel_rows::all_row_paths()) {
      const std::string rest = std::string(row_path_name(path)) + "/" + label(size);
      timed(benchmark::RegisterBenchmark(("to_image/" + rest).c_str(), run_conversion,
                                         Direction::to_image, path, size));
      timed(benchmark::RegisterBenchmark(("to_surface/" + rest).c_str(), run_conversion,
                                         Direction::to_surface, path, size));
    }
    timed(benchmark::RegisterBenchmark(("memcpy/image_bytes/" + label(size)).c_str(), run_memcpy,
                                       size, 4));
    timed(benchmark::RegisterBenchmark(("memcpy/surface_bytes/" + label(size)).c_str(), run_memcpy,
                                       size, 3));
  }
  const std::string paint = "paint_shm/" + label(screen) + "/";
  timed(benchmark::RegisterBenchmark((paint + "bare_put").c_str(), run_paint, Fill::none,
                                     RowPath::portable));
  timed(benchmark::RegisterBenchmark((paint + "memcpy_put").c_str(), run_paint, Fill::copy,
                                     RowPath::portable));
  for (const RowPath path : platform::pixel_rows::all_row_paths()) {
    timed(benchmark::RegisterBenchmark((paint + std::string(row_path_name(path))).c_str(),
                                       run_paint, Fill::convert, path));
  }
  timed(benchmark::RegisterBenchmark((paint + "display_write").c_str(), run_display, true));
  timed(benchmark::RegisterBenchmark(("capture_shm/" + label(screen) + "/display_read").c_str(),
                                     run_display, false));
  return true;
}();

}  // namespace
