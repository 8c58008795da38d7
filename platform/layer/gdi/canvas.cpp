/*
 * Resolves a device context handle to a source and a target surface, then routes reads and writes
 * by which pointer is null. Without a source both go to the current display; with a source but no
 * target, writes are dropped. The pointers are borrowed from the section table, so a Canvas must
 * not outlive its section.
 */
#include "platform/layer/gdi/canvas.h"

#include "platform/display.h"
#include "platform/layer/gdi/objects.h"
#include "platform/layer/gdi/screen_mirror.h"

namespace platform::layer {
namespace {

const Surface& stock_pixels() {
  static const Surface black(1, 1);
  return black;
}

}  // namespace

std::optional<Canvas> Canvas::of(HDC dc) {
  const DeviceContext* context = device_contexts().find(dc);
  if (context == nullptr) return std::nullopt;
  if (context->kind == ContextKind::screen) return Canvas(nullptr, nullptr);
  if (context->selected == stock_bitmap_number) return Canvas(&stock_pixels(), nullptr);
  DibSection* section = dib_sections().find(context->selected);
  if (section == nullptr) return std::nullopt;  // cannot happen: a selected bitmap is never freed
  return Canvas(*section, context->selected);
}

// With the remembered buffer cleared, the next set_changed_rows moves all its rows instead of
// trusting the rectangle it is given.
void Canvas::untrack() const {
  if (section_ != nullptr) section_->tracked_rows = nullptr;
}

int Canvas::width() const {
  return source_ != nullptr ? source_->width() : current_display().width();
}

int Canvas::height() const {
  return source_ != nullptr ? source_->height() : current_display().height();
}

void Canvas::read(int x, int y, Surface& target) const {
  if (source_ == nullptr) {
    current_display().read(x, y, target);
    return;
  }
  copy_clipped(target, 0, 0, target.width(), target.height(), *source_, x, y);
}

void Canvas::write(int x, int y, const Surface& source) {
  if (source_ == nullptr) {
    write_screen(x, y, source);
    return;
  }
  if (target_ != nullptr)
    copy_clipped(*target_, x, y, source.width(), source.height(), source, 0, 0);
}

}  // namespace platform::layer
