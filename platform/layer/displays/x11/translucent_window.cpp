/*
 * Keeps the window's picture three times: as words in content_, in a server pixmap that is the
 * window's background, and in the window itself. The constructor fills the first two before it
 * maps the window; paint then changes content_, sends the changed part to the pixmap with put and
 * copies it on to the window. Since content_ stays on our side, a replacement window can take over
 * the old picture without reading anything from the server.
 */
#include "platform/layer/displays/x11/translucent_window.h"

#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <optional>

namespace platform::layer::x11 {
namespace {

std::optional<XVisualInfo> argb_visual(::Display* display, int screen) {
  XVisualInfo info{};
  if (XMatchVisualInfo(display, screen, 32, TrueColor, &info) == 0) return std::nullopt;
  // The pixel layout written below: alpha in the top byte, then red, green and blue.
  if (info.red_mask != 0xff0000 || info.green_mask != 0x00ff00 || info.blue_mask != 0x0000ff)
    return std::nullopt;
  return info;
}

constexpr std::uint32_t opaque = 0xff000000u;

}  // namespace

bool has_argb_visual(::Display* display, int screen) {
  return argb_visual(display, screen).has_value();
}

TranslucentWindow::TranslucentWindow(const X11Connection& connection, Area area,
                                     const TranslucentWindow* previous)
    : connection_(connection), area_(area) {
  // Returning here or below leaves window_ at 0, so shown() is false and paint does nothing.
  if (!connection.alive() || area.width <= 0 || area.height <= 0) return;
  ::Display* display = connection.get();
  const std::optional<XVisualInfo> info = argb_visual(display, connection.screen());
  if (!info) return;
  visual_ = info->visual;
  content_.assign(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height), 0);
  // Copies only the overlap of the two areas, in screen coordinates. With the old one at x 0 to 99
  // and the new one at 50 to 149, columns 50 to 99 go to columns 0 to 49 of the new rows. Without
  // an overlap the loops do not run and the content stays clear.
  if (previous != nullptr) {
    const Area old = previous->area_;
    const int left = std::max(old.x, area.x);
    const int right = std::min(old.x + old.width, area.x + area.width);
    for (int y = std::max(old.y, area.y); y < std::min(old.y + old.height, area.y + area.height);
         ++y) {
      for (int x = left; x < right; ++x)
        content_[static_cast<std::size_t>(y - area.y) * static_cast<std::size_t>(area.width) +
                 static_cast<std::size_t>(x - area.x)] = previous->pixel(x, y);
    }
  }
  ErrorTrap trap(connection);
  const ::Window root = connection.root();
  const auto width = static_cast<unsigned>(area.width);
  const auto height = static_cast<unsigned>(area.height);
  colormap_ = XCreateColormap(display, root, visual_, AllocNone);
  pixmap_ = XCreatePixmap(display, root, width, height, 32);
  gc_ = XCreateGC(display, pixmap_, 0, nullptr);
  // The pixmap must hold the content before the window is mapped, because the server paints the
  // window from it at once.
  put(Area{0, 0, area.width, area.height});
  XSetWindowAttributes attributes{};
  attributes.background_pixmap = pixmap_;
  // A border pixel and a colormap must both be given: the defaults are taken from the parent, and
  // creating a window whose depth or visual differs from its parent's fails with BadMatch.
  attributes.border_pixel = 0;
  attributes.colormap = colormap_;
  attributes.override_redirect = True;
  created_window_ =
      XCreateWindow(display, root, area.x, area.y, width, height, 0, 32, InputOutput, visual_,
                    CWBackPixmap | CWBorderPixel | CWColormap | CWOverrideRedirect, &attributes);
  window_ = created_window_;
  XStoreName(display, window_, "Twirlix frames");
  // Setting the input shape to a list of no rectangles makes it empty, so the pointer passes
  // through.
  XShapeCombineRectangles(display, window_, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
  XMapRaised(display, window_);
  // Clearing window_ alone turns off shown() and paint, while created_window_ keeps the id for the
  // destructor.
  if (trap.failed()) window_ = 0;  // what was made goes with the object all the same
}

TranslucentWindow::~TranslucentWindow() {
  ::Display* display = connection_.get();
  if (connection_.alive()) {
    ErrorTrap trap(connection_);
    if (created_window_ != 0) XDestroyWindow(display, created_window_);
    if (pixmap_ != 0) XFreePixmap(display, pixmap_);
    if (colormap_ != 0) XFreeColormap(display, colormap_);
    trap.failed();
  }
  if (gc_ != nullptr) XFreeGC(display, gc_);  // Xlib's memory, also on a broken connection
}

std::uint32_t TranslucentWindow::pixel(int x, int y) const {
  // The content is empty when the constructor stopped early, though area_ is set even then, so the
  // bounds alone would not protect the index.
  if (content_.empty() || x < area_.x || y < area_.y || x >= area_.x + area_.width ||
      y >= area_.y + area_.height)
    return 0;
  return content_[static_cast<std::size_t>(y - area_.y) * static_cast<std::size_t>(area_.width) +
                  static_cast<std::size_t>(x - area_.x)];
}

void TranslucentWindow::paint(const Surface& source, Area from, int x, int y,
                              const Surface* marks) {
  // Beyond this nothing is clipped: the caller keeps the rectangle inside both the source and the
  // area, or the loop writes outside content_.
  if (!connection_.alive() || window_ == 0 || from.width <= 0 || from.height <= 0) return;
  const int left = x - area_.x;
  const int top = y - area_.y;
  for (int row = 0; row < from.height; ++row) {
    const std::uint8_t* in = source.row(from.y + row) + 3 * static_cast<std::size_t>(from.x);
    const std::uint8_t* mark = marks != nullptr
                                   ? marks->row(from.y + row) + 3 * static_cast<std::size_t>(from.x)
                                   : nullptr;
    std::uint32_t* out =
        content_.data() +
        static_cast<std::size_t>(top + row) * static_cast<std::size_t>(area_.width) +
        static_cast<std::size_t>(left);
    // `in` moves on by 3 bytes a pixel, while `mark` stays at the row's start and is indexed by
    // column.
    for (int column = 0; column < from.width; ++column, in += 3) {
      const bool picture =
          mark != nullptr && (mark[3 * column] | mark[3 * column + 1] | mark[3 * column + 2]) != 0;
      // The source holds blue first: bytes 0x10, 0x20, 0x30 become 0xff302010. A clear pixel is
      // wholly 0, colour included, as premultiplied colour with alpha 0 must be, and it replaces
      // whatever was painted there before.
      out[column] = picture ? opaque | std::uint32_t{in[2]} << 16 | std::uint32_t{in[1]} << 8 |
                                  std::uint32_t{in[0]}
                            : 0;
    }
  }
  put(Area{left, top, from.width, from.height});
  ::Display* display = connection_.get();
  // A change to the background pixmap does not repaint what the window already shows, so the part
  // is copied there too. The GC was made for the pixmap but fits the window, which has the same
  // root and depth.
  XCopyArea(display, pixmap_, window_, gc_, left, top, static_cast<unsigned>(from.width),
            static_cast<unsigned>(from.height), left, top);
  XRaiseWindow(display, window_);
  connection_.sync();
}

// The `part` of the content (in the area's pixels) to the pixmap.
void TranslucentWindow::put(Area part) {
  ::Display* display = connection_.get();
  // The image spans the whole content, so its row length matches content_ and `part` can serve as
  // the position in both the image and the pixmap.
  XImage* image =
      XCreateImage(display, visual_, 32, ZPixmap, 0, reinterpret_cast<char*>(content_.data()),
                   static_cast<unsigned>(area_.width), static_cast<unsigned>(area_.height), 32, 0);
  if (image == nullptr) return;
  // The words are this machine's; Xlib swaps them for a server of the other order.
  image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  XPutImage(display, pixmap_, gc_, image, part.x, part.y, part.x, part.y,
            static_cast<unsigned>(part.width), static_cast<unsigned>(part.height));
  // Frees the header when the function ends; plain XDestroyImage would also free the pixels, which
  // belong to content_.
  const BorrowedImage borrowed(image);
}

}  // namespace platform::layer::x11
