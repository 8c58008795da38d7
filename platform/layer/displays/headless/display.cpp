// The headless Display: a screen in memory over a desktop picture, with windows in z-order.
// Whatever changes a window's place on the screen recomposes the rectangles it leaves and takes
// from the desktop and the visible windows, bottom up; nothing else is ever repainted, so paint
// put on the screen through a screen context stays until a window change covers it.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.h"
#include "platform/layer.h"
#include "platform/layer/displays/cropped_surface.h"
#include "platform/layer/rects.h"
#include "platform/layer/runtime/handle_numbers.h"

namespace platform {
namespace {

struct Window {
  HWND handle = nullptr;
  Rect bounds;
  // Never larger than the bounds; where it does not reach, the window is black.
  Surface content;
  bool visible = false;
};

// The overlap of two rectangles in 64 bits, so that no position or size can wrap.
struct Area {
  std::int64_t left = 0, top = 0, right = 0, bottom = 0;
  bool empty() const { return right <= left || bottom <= top; }
};

Area area_of(const Rect& r) {
  return Area{r.left, r.top, std::int64_t{r.left} + std::max(r.width, 0),
              std::int64_t{r.top} + std::max(r.height, 0)};
}

Area overlap(const Area& a, const Area& b) {
  return Area{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

constexpr Color plain_desktop{0x80, 0x80, 0x00};  // teal

class HeadlessDisplay final : public Display {
 public:
  explicit HeadlessDisplay(Surface desktop) : desktop_(std::move(desktop)), screen_(desktop_) {}
  HeadlessDisplay(int width, int height, DesktopPainter paint_desktop)
      : screen_(width, height), paint_desktop_(std::move(paint_desktop)) {
    paint_desktop_(screen_, 0, 0);
  }

  int width() const override { return screen_.width(); }
  int height() const override { return screen_.height(); }

  void read(int x, int y, Surface& target) const override {
    copy_clipped(target, 0, 0, target.width(), target.height(), screen_, x, y);
  }

  void write(int x, int y, const Surface& source) override {
    ++changes_;
    copy_clipped(screen_, x, y, source.width(), source.height(), source, 0, 0);
  }

  void write_changed(int x, int y, const Surface& source, Rect changed) override {
    const Rect part = layer::intersect(changed, Rect{0, 0, source.width(), source.height()});
    const std::int64_t at_x = std::int64_t{x} + part.left;
    const std::int64_t at_y = std::int64_t{y} + part.top;
    if (at_x != static_cast<int>(at_x) || at_y != static_cast<int>(at_y))
      return write(x, y, source);
    ++changes_;
    copy_clipped(screen_, static_cast<int>(at_x), static_cast<int>(at_y), part.width, part.height,
                 source, part.left, part.top);
  }

  std::uint64_t changes() const override { return changes_; }

  HWND create_window(Rect bounds) override {
    const HWND handle = layer::handle_from_number<HWND>(layer::next_handle_number());
    windows_.push_back(Window{handle, bounds, Surface(), false});
    return handle;
  }

  void destroy_window(HWND window) override {
    const auto it = find(window);
    if (it == windows_.end()) return;
    const Window gone = std::move(*it);
    windows_.erase(it);
    if (gone.visible) repaint(gone.bounds);
  }

  void show_window(HWND window, bool visible) override {
    auto it = find(window);
    if (it == windows_.end()) return;
    if (!visible) {
      if (!it->visible) return;
      it->visible = false;
      repaint(it->bounds);
      return;
    }
    const bool on_top = it->visible && it + 1 == windows_.end();
    if (on_top) return;
    Window raised = std::move(*it);
    raised.visible = true;
    windows_.erase(it);
    windows_.push_back(std::move(raised));
    repaint(windows_.back().bounds);
  }

  void move_window(HWND window, Rect bounds) override {
    const auto it = find(window);
    if (it == windows_.end()) return;
    const Rect old = it->bounds;
    it->bounds = bounds;
    it->content = layer::cropped(it->content, bounds.width, bounds.height);
    if (!it->visible) return;
    repaint(old);
    repaint(bounds);
  }

  void set_window_content(HWND window, const Surface& content) override {
    const auto it = find(window);
    if (it == windows_.end()) return;
    it->content = layer::cropped(content, it->bounds.width, it->bounds.height);
    if (it->visible) repaint(it->bounds);
  }

  bool window_visible(HWND window) const override {
    const auto it = find(window);
    return it != windows_.end() && it->visible;
  }

  Rect window_bounds(HWND window) const override {
    const auto it = find(window);
    return it != windows_.end() ? it->bounds : Rect{};
  }

 private:
  std::vector<Window>::iterator find(HWND window) {
    return std::find_if(windows_.begin(), windows_.end(),
                        [window](const Window& w) { return w.handle == window; });
  }
  std::vector<Window>::const_iterator find(HWND window) const {
    return std::find_if(windows_.begin(), windows_.end(),
                        [window](const Window& w) { return w.handle == window; });
  }

  // Recomposes the screen inside `rect`: the desktop, then every visible window bottom up.
  void repaint(const Rect& rect) {
    const Area area = overlap(area_of(rect), Area{0, 0, width(), height()});
    if (area.empty()) return;
    const int left = static_cast<int>(area.left);
    const int top = static_cast<int>(area.top);
    Surface patch(static_cast<int>(area.right - area.left),
                  static_cast<int>(area.bottom - area.top));
    if (paint_desktop_) {
      paint_desktop_(patch, left, top);
    } else {
      copy_clipped(patch, 0, 0, patch.width(), patch.height(), desktop_, left, top);
    }
    for (const Window& window : windows_) {
      if (!window.visible) continue;
      const Area part = overlap(area_of(window.bounds), area);
      if (part.empty()) continue;
      paint_window(patch, left, top, window, part);
    }
    write(left, top, patch);
  }

  // Paints the part of `window` inside `part` (screen coordinates) into `patch`, whose top-left
  // pixel is screen pixel (left, top).
  static void paint_window(Surface& patch, int left, int top, const Window& window,
                           const Area& part) {
    Surface black(static_cast<int>(part.right - part.left),
                  static_cast<int>(part.bottom - part.top));
    const std::int64_t in_x = part.left - window.bounds.left;
    const std::int64_t in_y = part.top - window.bounds.top;
    copy_clipped(black, 0, 0, black.width(), black.height(), window.content, static_cast<int>(in_x),
                 static_cast<int>(in_y));
    copy_clipped(patch, static_cast<int>(part.left - left), static_cast<int>(part.top - top),
                 black.width(), black.height(), black, 0, 0);
  }

  Surface desktop_;  // empty when painted on demand
  Surface screen_;
  DesktopPainter paint_desktop_;
  std::vector<Window> windows_;  // bottom to top
  // Counts from a number no other display starts near, so that a record kept of one display is
  // never taken for another made later at the same address.
  std::uint64_t changes_ = layer::first_change_count();
};

}  // namespace

std::unique_ptr<Display> make_headless_display(Surface desktop) {
  return std::make_unique<HeadlessDisplay>(std::move(desktop));
}

std::unique_ptr<Display> make_headless_display(int width, int height,
                                               DesktopPainter paint_desktop) {
  return std::make_unique<HeadlessDisplay>(width, height, std::move(paint_desktop));
}

std::unique_ptr<Display> make_headless_display(int width, int height) {
  Surface desktop(width, height);
  desktop.fill(plain_desktop);
  return make_headless_display(std::move(desktop));
}

}  // namespace platform

namespace platform::layer::headless {

std::string_view unavailable() {
  return {};
}

namespace {

constexpr int default_width = 1024;
constexpr int default_height = 768;
constexpr int largest_side = 1 << 15;

// A side of "640x480": decimal digits only, from 1 to the largest side.
std::optional<int> side(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > largest_side) return std::nullopt;
  return value;
}

}  // namespace

// A screen with a plain desktop, of the size the options give as "640x480", 1024 × 768 without.
std::unique_ptr<Display> make(const DisplayRequest& request) {
  const std::string_view options = request.options;
  if (options.empty()) return make_headless_display(default_width, default_height);
  const std::size_t by = options.find('x');
  const std::optional<int> width = side(options.substr(0, by));
  const std::optional<int> height =
      by == std::string_view::npos ? std::nullopt : side(options.substr(by + 1));
  if (!width || !height) {
    throw std::invalid_argument(
        "a headless screen is 1 to 32768 pixels a side, given as "
        "WIDTHxHEIGHT, not '" +
        std::string(options) + "'");
  }
  return make_headless_display(*width, *height);
}

}  // namespace platform::layer::headless
