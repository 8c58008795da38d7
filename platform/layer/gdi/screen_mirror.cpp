#include "platform/layer/gdi/screen_mirror.h"

#include "platform/display.h"
#include "platform/layer/rects.h"

namespace platform::layer {
namespace {

struct Mirror {
  std::int64_t section = 0;  // 0: the screen shows no section the layer keeps track of
  const Display* display = nullptr;
  std::uint64_t changes = 0;  // the display's count when the layer last wrote to it
  Rect area;                  // where the section was shown, on the screen
  Rect pending;               // the layer's own writes over `area` since, on the screen
};

Mirror& mirror() {
  static Mirror record;
  return record;
}

// Whether the screen shows `number` at (x, y) as the mirror says.
bool still_shows(const Mirror& m, std::int64_t number, const DibSection& section,
                 const Display& display, int x, int y) {
  return m.section == number && m.display == &display && m.changes == display.changes() &&
         m.area.left == x && m.area.top == y && m.area.width == section.pixels.width() &&
         m.area.height == section.pixels.height();
}

std::int64_t area(const Rect& r) {
  return is_empty(r) ? 0 : std::int64_t{r.width} * r.height;
}

// Sends both changed parts of a frame: as one rectangle when that covers little more than the two
// do, otherwise each alone. The box around a frame's turned picture and the strip across its
// bottom edge would make one rectangle down to that edge, most of the frame.
void write_parts(Display& display, int x, int y, const Surface& pixels, const Rect& a,
                 const Rect& b) {
  const Rect both = unite(a, b);
  if (is_empty(a) || is_empty(b) || area(both) <= area(a) + area(b)) {
    display.write_changed(x, y, pixels, both);
    return;
  }
  display.write_changed(x, y, pixels, a);
  display.write_changed(x, y, pixels, b);
}

}  // namespace

void show_section(std::int64_t number, DibSection& section, int x, int y) {
  if (section.tracked_rows == nullptr) {
    write_screen(x, y, section.pixels);
    return;
  }
  Display& display = current_display();
  Mirror& m = mirror();
  if (still_shows(m, number, section, display, x, y)) {
    write_parts(display, x, y, section.pixels, section.damage, relative_to(m.pending, x, y));
  } else {
    display.write(x, y, section.pixels);
  }
  section.damage = Rect{};
  m = Mirror{number, &display, display.changes(),
             Rect{x, y, section.pixels.width(), section.pixels.height()}, Rect{}};
}

void write_screen(int x, int y, const Surface& source) {
  Display& display = current_display();
  Mirror& m = mirror();
  const bool kept = m.section != 0 && m.display == &display && m.changes == display.changes();
  display.write(x, y, source);
  if (!kept) {
    m = Mirror{};
    return;
  }
  const Rect written = intersect(Rect{x, y, source.width(), source.height()}, m.area);
  m.pending = unite(m.pending, written);
  m.changes = display.changes();
}

}  // namespace platform::layer
