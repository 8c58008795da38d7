/*
 * Paints a desktop whose parts are sized as fractions of the picture, in whole pixels.
 * draw_sample_desktop picks the text scale, icon size and taskbar height, then paints background,
 * icons and taskbar in that order, so the taskbar covers icons that reach down to it. Parts that
 * shrink to nothing on a small screen are dropped by fill_rect and draw_edge.
 */
#include "tools/twirlix/scene/sample_desktop.h"

#include <algorithm>

#include "tools/twirlix/scene/drawing.h"
#include "tools/twirlix/scene/palette_colors.h"

namespace tools::twirlix {
namespace {

using platform::Rect;
using platform::Surface;
namespace c = colors;

// A monitor with a blue screen, a yellow folder with a red tab, a green bin.
void draw_computer(Surface& desktop, const Rect& r) {
  // Multiplying before dividing keeps the fraction precise. A 48-pixel icon gets a 48 × 36
  // monitor, a 42 × 30 screen inside it and a foot 24 wide starting one row below.
  fill_rect(desktop, {r.left, r.top, r.width, r.height * 3 / 4}, c::kFace);
  draw_edge(desktop, {r.left, r.top, r.width, r.height * 3 / 4}, c::kHighlight, c::kDarkShadow);
  fill_rect(desktop, {r.left + 3, r.top + 3, r.width - 6, r.height * 3 / 4 - 6}, c::kScreenBlue);
  fill_rect(desktop,
            {r.left + r.width / 4, r.top + r.height * 3 / 4 + 1, r.width / 2, r.height / 4 - 1},
            c::kShadow);
}

void draw_folder(Surface& desktop, const Rect& r) {
  // For a 48-pixel icon the tab fills rows 8 to 15 and the body starts at row 16, right under it.
  fill_rect(desktop, {r.left, r.top + r.height / 6, r.width / 2, r.height / 6}, c::kRed);
  fill_rect(desktop, {r.left, r.top + r.height / 3, r.width, r.height * 2 / 3}, c::kYellow);
  draw_edge(desktop, {r.left, r.top + r.height / 3, r.width, r.height * 2 / 3}, c::kHighlight,
            c::kDarkShadow);
}

void draw_bin(Surface& desktop, const Rect& r) {
  fill_rect(desktop, {r.left + r.width / 8, r.top, r.width * 3 / 4, r.height / 8}, c::kShadow);
  fill_rect(desktop,
            {r.left + r.width / 6, r.top + r.height / 6, r.width * 2 / 3, r.height * 5 / 6},
            c::kGreen);
  // Three ribs divide the body into quarters: at 48 pixels the body spans columns 8 to 39 and the
  // ribs stand at 16, 24 and 32.
  for (int i = 1; i < 4; ++i) {
    fill_rect(desktop,
              {r.left + r.width / 6 + i * r.width / 6, r.top + r.height / 4, 1, r.height * 2 / 3},
              c::kDarkShadow);
  }
}

void draw_icons(Surface& desktop, int icon, int scale) {
  const char* labels[] = {"Computer", "Documents", "Bin"};
  // One step holds the icon, its label and a gap. Icon 48 at scale 2 gives 48 + 14 + 24 + 6 = 92,
  // so the icons start at rows 16, 108 and 200.
  const int step = icon + text_height(scale) + icon / 2 + 6;
  for (int i = 0; i < 3; ++i) {
    const int top = icon / 3 + i * step;
    const Rect area{icon / 2, top, icon, icon};
    if (i == 0) draw_computer(desktop, area);
    if (i == 1) draw_folder(desktop, area);
    if (i == 2) draw_bin(desktop, area);
    const int label_width = text_width(labels[i], scale);
    // A label wider than its icon makes the offset negative and so hangs over equally on both
    // sides.
    draw_text(desktop, area.left + (icon - label_width) / 2, top + icon + 3, labels[i],
              c::kHighlight, scale);
  }
}

// The four-coloured flag of the start button.
void draw_flag(Surface& desktop, const Rect& r) {
  // The right and lower fields take the remainder, so an odd size leaves no gap: 21 splits into 10
  // and 11.
  const int half_w = r.width / 2, half_h = r.height / 2;
  fill_rect(desktop, {r.left, r.top, half_w, half_h}, c::kRed);
  fill_rect(desktop, {r.left + half_w, r.top, r.width - half_w, half_h}, c::kGreen);
  fill_rect(desktop, {r.left, r.top + half_h, half_w, r.height - half_h}, c::kBlue);
  fill_rect(desktop, {r.left + half_w, r.top + half_h, r.width - half_w, r.height - half_h},
            c::kYellow);
}

void draw_taskbar(Surface& desktop, int height, int scale) {
  const int top = desktop.height() - height;
  fill_rect(desktop, {0, top, desktop.width(), height}, c::kFace);
  fill_rect(desktop, {0, top, desktop.width(), 1}, c::kLight);
  fill_rect(desktop, {0, top + 1, desktop.width(), 1}, c::kHighlight);
  // The button starts four rows down, below the two light lines, and ends two rows above the
  // screen's edge. In a bar 38 high it is 32 high with a flag of 26; in the lowest bar, 10 high,
  // the flag's size is -2 and it isn't painted.
  const int button_height = height - 6;
  const int flag = button_height - 6;
  const Rect start{2, top + 4, flag + text_width("Start", scale) + 12, button_height};
  draw_edge(desktop, start, c::kHighlight, c::kDarkShadow);
  draw_edge(desktop, {start.left + 1, start.top + 1, start.width - 2, start.height - 2}, c::kLight,
            c::kShadow);
  draw_flag(desktop, {start.left + 3, start.top + 3, flag, flag});
  draw_text(desktop, start.left + flag + 7, start.top + (button_height - text_height(scale)) / 2,
            "Start", c::kText, scale);
  const int clock_width = text_width("12:00", scale) + 12;
  const Rect clock{desktop.width() - clock_width - 3, top + 4, clock_width, button_height};
  // Shadow on the top and left makes the clock look sunken; its inside is the taskbar's own grey.
  draw_edge(desktop, clock, c::kShadow, c::kHighlight);
  draw_text(desktop, clock.left + 6, clock.top + (button_height - text_height(scale)) / 2, "12:00",
            c::kText, scale);
}

}  // namespace

Surface draw_sample_desktop(int width, int height) {
  Surface desktop(width, height);
  desktop.fill(c::kDesktop);
  if (width < kMinSampleScreenSide || height < kMinSampleScreenSide) return desktop;
  const int scale = height >= 720 ? 2 : 1;
  // 800 × 600 gives icons of 40 pixels, and 1920 × 1080 would give 72 but is held to 48.
  const int icon = std::clamp(std::min(width, height) / 15, 8, 48);
  // The upper limit grows with the text, 24 at scale 1 and 38 at scale 2, so it stays above the
  // lower one, as std::clamp requires. A height of 1080 gives 60, held to 38.
  const int taskbar = std::clamp(height / 18, 10, 14 * scale + 10);
  draw_icons(desktop, icon, scale);
  draw_taskbar(desktop, taskbar, scale);
  return desktop;
}

}  // namespace tools::twirlix
