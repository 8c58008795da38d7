// The plain transfer: XGetImage and XPutImage, the pixels carried over the connection.
#include <X11/Xutil.h>

#include <cstddef>
#include <vector>

#include "platform/layer/displays/x11/pixels.h"
#include "platform/layer/displays/x11/screen_transfer.h"

namespace platform::layer::x11 {
namespace {

// Unlike a borrowed image, one from XGetImage owns its pixels, so they are freed with the header.
struct ImageDeleter {
  void operator()(XImage* image) const { XDestroyImage(image); }
};

class PlainTransfer final : public ScreenTransfer {
 public:
  explicit PlainTransfer(const X11Connection& connection) : connection_(connection) {}

  bool shared_memory() const override { return false; }

  void read(::Drawable drawable, Area from, Surface& target, int x, int y) override {
    if (!connection_.alive() || from.width <= 0 || from.height <= 0) return;
    // XGetImage raises BadMatch for a window that is not viewable, and Xlib's default handler
    // would end the program; the trap must stand before the request so that failed() can report
    // it.
    ErrorTrap trap(connection_);
    const std::unique_ptr<XImage, ImageDeleter> image(
        XGetImage(connection_.get(), drawable, from.x, from.y, static_cast<unsigned>(from.width),
                  static_cast<unsigned>(from.height), AllPlanes, ZPixmap));
    if (image == nullptr || trap.failed() || image->bits_per_pixel != 32) return;
    image_to_surface(*image, target, x, y);
  }

  void write(::Drawable drawable, GC gc, const Surface& source, Area from, int x, int y) override {
    if (!connection_.alive() || from.width <= 0 || from.height <= 0) return;
    ::Display* display = connection_.get();
    const int screen = connection_.screen();
    // Four bytes a pixel without padding, so 100 by 50 pixels take 20000 bytes.
    pixels_.resize(4 * static_cast<std::size_t>(from.width) *
                   static_cast<std::size_t>(from.height));
    // A stride of 0 makes Xlib work it out from the 32-bit pad: 4 * width at 32 bits a pixel,
    // matching the size of pixels_.
    const BorrowedImage image(XCreateImage(display, DefaultVisual(display, screen), 24, ZPixmap, 0,
                                           reinterpret_cast<char*>(pixels_.data()),
                                           static_cast<unsigned>(from.width),
                                           static_cast<unsigned>(from.height), 32, 0));
    if (image == nullptr) return;
    surface_to_image(source, from.x, from.y, *image);
    XPutImage(display, drawable, gc, image.get(), 0, 0, x, y, static_cast<unsigned>(from.width),
              static_cast<unsigned>(from.height));
    connection_.sync();
  }

 private:
  const X11Connection& connection_;
  std::vector<unsigned char> pixels_;  // kept between writes: a frame is written many times
};

}  // namespace

void BorrowedImageDeleter::operator()(XImage* image) const {
  // XDestroyImage would free data and obdata of an XCreateImage image too; data here belongs to
  // someone else, such as pixels_ above, so both are cleared first.
  image->data = nullptr;
  image->obdata = nullptr;
  XDestroyImage(image);
}

std::unique_ptr<ScreenTransfer> make_plain_transfer(const X11Connection& connection) {
  return std::make_unique<PlainTransfer>(connection);
}

}  // namespace platform::layer::x11
