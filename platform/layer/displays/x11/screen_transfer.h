// ScreenTransfer: moves pixels between the server's drawables (the root window, our windows) and
// Surfaces. Two kinds: through a MIT-SHM segment the server shares with us, and plain requests
// that carry the pixels over the connection (the only way to a remote server). Rectangles are
// clipped by the caller to the drawable; a failed request leaves the target as it was.
#pragma once

#include <X11/Xlib.h>

#include <memory>

#include "platform/layer/displays/x11/connection.h"
#include "platform/surface.h"

namespace platform::layer::x11 {

struct Area {
  int x = 0, y = 0, width = 0, height = 0;
};

class ScreenTransfer {
 public:
  virtual ~ScreenTransfer() = default;
  virtual bool shared_memory() const = 0;
  // `from` (in `drawable`) into `target` with its top left at (x, y).
  virtual void read(::Drawable drawable, Area from, Surface& target, int x, int y) = 0;
  // The `from` rectangle of `source` to (x, y) of `drawable`; returns once the server has it.
  virtual void write(::Drawable drawable, GC gc, const Surface& source, Area from, int x,
                     int y) = 0;
};

std::unique_ptr<ScreenTransfer> make_plain_transfer(const X11Connection& connection);
// Null when the server does not offer MIT-SHM or cannot attach a segment (a remote server).
// The segment holds `width` × `height` pixels; larger rectangles go through in bands.
std::unique_ptr<ScreenTransfer> make_shared_memory_transfer(const X11Connection& connection,
                                                            int width, int height);

// An XImage over pixel memory that someone else owns: destroying it frees only the header.
struct BorrowedImageDeleter {
  void operator()(XImage* image) const;
};
using BorrowedImage = std::unique_ptr<XImage, BorrowedImageDeleter>;

}  // namespace platform::layer::x11
