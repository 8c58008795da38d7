// The MIT-SHM transfer: the server reads and writes the pixels straight in a System V segment
// that both sides map, so only the request crosses the connection. The segment is marked for
// removal as soon as the server has attached it, so it cannot outlive us even if we crash.
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstddef>

#include "platform/layer/displays/x11/pixels.h"
#include "platform/layer/displays/x11/screen_transfer.h"

namespace platform::layer::x11 {
namespace {

// A segment mapped here and attached by the server, detached and unmapped with the object.
class SharedSegment {
 public:
  SharedSegment(const X11Connection& connection, std::size_t bytes) : connection_(connection) {
    info_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (info_.shmid < 0) return;
    void* address = shmat(info_.shmid, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
      shmctl(info_.shmid, IPC_RMID, nullptr);
      return;
    }
    info_.shmaddr = static_cast<char*>(address);
    info_.readOnly = False;
    ErrorTrap trap(connection_);
    attached_ = XShmAttach(connection_.get(), &info_) != 0 && !trap.failed();
    // Attached or not, nobody else needs to find the segment by its id any more.
    shmctl(info_.shmid, IPC_RMID, nullptr);
  }

  ~SharedSegment() {
    if (attached_ && connection_.alive()) {
      XShmDetach(connection_.get(), &info_);
      connection_.sync();
    }
    if (info_.shmaddr != nullptr) shmdt(info_.shmaddr);
  }

  SharedSegment(const SharedSegment&) = delete;
  SharedSegment& operator=(const SharedSegment&) = delete;

  bool attached() const { return attached_; }
  XShmSegmentInfo& info() { return info_; }

 private:
  const X11Connection& connection_;
  XShmSegmentInfo info_{};
  bool attached_ = false;
};

class SharedMemoryTransfer final : public ScreenTransfer {
 public:
  SharedMemoryTransfer(const X11Connection& connection, int width, int height)
      : connection_(connection),
        capacity_(4 * static_cast<std::size_t>(width) * static_cast<std::size_t>(height)),
        segment_(connection, capacity_) {}

  bool ready() const { return segment_.attached(); }
  bool shared_memory() const override { return true; }

  void read(::Drawable drawable, Area from, Surface& target, int x, int y) override {
    for_each_band(from, [&](Area band) {
      const BorrowedImage image = image_of(band);
      if (image == nullptr) return;
      ErrorTrap trap(connection_);
      const bool read =
          XShmGetImage(connection_.get(), drawable, image.get(), band.x, band.y, AllPlanes) != 0;
      if (read && !trap.failed()) image_to_surface(*image, target, x, y + band.y - from.y);
    });
  }

  void write(::Drawable drawable, GC gc, const Surface& source, Area from, int x, int y) override {
    for_each_band(from, [&](Area band) {
      const BorrowedImage image = image_of(band);
      if (image == nullptr) return;
      surface_to_image(source, band.x, band.y, *image);
      XShmPutImage(connection_.get(), drawable, gc, image.get(), 0, 0, x, y + band.y - from.y,
                   static_cast<unsigned>(band.width), static_cast<unsigned>(band.height), False);
      // The next band reuses the segment: the server must be done with this one.
      connection_.sync();
    });
  }

 private:
  // Splits `area` into bands of whole rows that each fit the segment.
  template <class F>
  void for_each_band(Area area, F&& f) {
    if (!connection_.alive() || area.width <= 0 || area.height <= 0) return;
    const std::size_t row_bytes = 4 * static_cast<std::size_t>(area.width);
    const int rows = static_cast<int>(
        std::min<std::size_t>(capacity_ / row_bytes, static_cast<std::size_t>(area.height)));
    if (rows == 0) return;
    for (int top = 0; top < area.height; top += rows) {
      f(Area{area.x, area.y + top, area.width, std::min(rows, area.height - top)});
    }
  }

  // A header over the segment's memory for a rectangle of this size.
  BorrowedImage image_of(Area area) {
    ::Display* display = connection_.get();
    const int screen = connection_.screen();
    return BorrowedImage(XShmCreateImage(
        display, DefaultVisual(display, screen), 24, ZPixmap, segment_.info().shmaddr,
        &segment_.info(), static_cast<unsigned>(area.width), static_cast<unsigned>(area.height)));
  }

  const X11Connection& connection_;
  std::size_t capacity_;
  SharedSegment segment_;
};

}  // namespace

std::unique_ptr<ScreenTransfer> make_shared_memory_transfer(const X11Connection& connection,
                                                            int width, int height) {
  if (XShmQueryExtension(connection.get()) == False || width <= 0 || height <= 0) return nullptr;
  auto transfer = std::make_unique<SharedMemoryTransfer>(connection, width, height);
  if (!transfer->ready()) return nullptr;
  return transfer;
}

}  // namespace platform::layer::x11
