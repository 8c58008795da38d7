/*
 * Paints a dialog window from the outside in: raised frame, caption, then client area, each over
 * what lies beneath. draw_sample_form derives text scale, border and caption height from the size
 * and hands each part its rectangle. In the client area the rows run down from the top while the
 * buttons are placed from the bottom, so on a low form the buttons, painted last, cover what they
 * meet.
 */
#include "tools/twirlix/scene/sample_form.h"

#include <algorithm>

#include "tools/twirlix/scene/drawing.h"
#include "tools/twirlix/scene/palette_colors.h"

namespace tools::twirlix {
namespace {

using platform::Rect;
using platform::Surface;
namespace c = colors;

// Two nested edges make a bevel two pixels thick, so content has to start at least two pixels in.
// The fill comes first, as it covers the whole rectangle.
void draw_raised(Surface& form, const Rect& r) {
  fill_rect(form, r, c::kFace);
  draw_edge(form, r, c::kHighlight, c::kDarkShadow);
  draw_edge(form, {r.left + 1, r.top + 1, r.width - 2, r.height - 2}, c::kLight, c::kShadow);
}

// The same bevel with light and dark exchanged, which makes the area look pressed in.
void draw_sunken(Surface& form, const Rect& r, platform::Color inside) {
  fill_rect(form, r, inside);
  draw_edge(form, r, c::kShadow, c::kHighlight);
  draw_edge(form, {r.left + 1, r.top + 1, r.width - 2, r.height - 2}, c::kDarkShadow, c::kLight);
}

void draw_centred_text(Surface& form, const Rect& r, const char* text, platform::Color color,
                       int scale) {
  draw_text(form, r.left + (r.width - text_width(text, scale)) / 2,
            r.top + (r.height - text_height(scale)) / 2, text, color, scale);
}

// Minimise, maximise and close, from the left; returns the left edge of the first.
int draw_caption_buttons(Surface& form, const Rect& caption) {
  // Buttons are placed from the right edge leftwards. A caption at left 4, 392 wide and 30 high
  // gives size 26, with close at 368, maximise at 340 after a gap of two, and minimise at 314
  // touching it.
  const int size = caption.height - 4;
  const int top = caption.top + 2;
  const int close_left = caption.left + caption.width - 2 - size;
  const int max_left = close_left - 2 - size;
  const int min_left = max_left - size;
  draw_raised(form, {min_left, top, size, size});
  fill_rect(form, {min_left + size / 4, top + size - size / 3, size / 2, 2}, c::kText);
  draw_raised(form, {max_left, top, size, size});
  draw_edge(form, {max_left + size / 4, top + size / 4, size / 2, size / 2}, c::kText, c::kText);
  // A second line under the top edge thickens it into the little window's title bar.
  fill_rect(form, {max_left + size / 4, top + size / 4 + 1, size / 2, 1}, c::kText);
  fill_rect(form, {close_left, top, size, size}, c::kClose);
  draw_edge(form, {close_left, top, size, size}, c::kHighlight, c::kDarkShadow);
  // Both strokes are two pixels wide and mirror each other. At size 26, i runs from 6 to 19, and
  // its first row paints columns 6 and 7 and columns 18 and 19.
  for (int i = size / 4; i < size - size / 4; ++i) {
    fill_rect(form, {close_left + i, top + i, 2, 1}, c::kCaptionText);
    fill_rect(form, {close_left + size - 1 - i - 1, top + i, 2, 1}, c::kCaptionText);
  }
  return min_left;
}

void draw_caption(Surface& form, const Rect& caption, int scale) {
  fill_rect(form, caption, c::kCaption);
  const int icon = caption.height - 4;
  const Rect icon_area{caption.left + 2, caption.top + 2, icon, icon};
  fill_rect(form, icon_area, c::kYellow);
  // Colouring just the top right quarter makes the icon differ from its mirror image and from
  // itself upside down.
  fill_rect(form, {icon_area.left + icon / 2, icon_area.top, icon - icon / 2, icon / 2}, c::kRed);
  const int buttons_left = draw_caption_buttons(form, caption);
  const char* title = "Twirlix sample";
  const int text_left = icon_area.left + icon + 4;
  // The buttons are already painted, so a title that would come within two pixels of them is left
  // out whole instead of running over them.
  if (text_left + text_width(title, scale) < buttons_left - 2) {
    draw_text(form, text_left, caption.top + (caption.height - text_height(scale)) / 2, title,
              c::kCaptionText, scale);
  }
}

// The logo (red, green and blue squares from the left), a labelled text box, a check box, a
// progress bar filled from the left, and the OK and Cancel buttons at the bottom right.
void draw_client(Surface& form, const Rect& client, int scale) {
  fill_rect(form, client, c::kFace);
  const int margin = std::max(2, client.width / 24);
  // A row is as high as the text plus six pixels or a seventh of the client area, whichever is
  // more. For a client area 392 × 321 at scale 2 that is 45, with a margin of 16.
  const int line = std::max(text_height(scale) + 6, client.height / 7);
  int y = client.top + margin;
  const int square = line - 4;
  for (int i = 0; i < 3; ++i) {
    const platform::Color hue = i == 0 ? c::kRed : i == 1 ? c::kGreen : c::kBlue;
    fill_rect(form, {client.left + margin + i * (square + 2), y + 2, square, square}, hue);
  }
  const int label_left = client.left + margin + 3 * (square + 2) + margin;
  draw_text(form, label_left, y + (line - text_height(scale)) / 2, "Name:", c::kText, scale);
  const int box_left = label_left + text_width("Name:", scale) + margin;
  // The box takes what is left up to the right margin. On a narrow form that can be zero or less,
  // and then neither its inside nor its edge is painted.
  const Rect box{box_left, y, client.left + client.width - margin - box_left, line};
  draw_sunken(form, box, c::kWindow);
  draw_text(form, box.left + 4, box.top + (line - text_height(scale)) / 2, "Hello", c::kText,
            scale);
  // The text cursor, one pixel wide, just after the text, which itself starts four pixels in.
  fill_rect(form, {box.left + 5 + text_width("Hello", scale), box.top + 3, 1, line - 6}, c::kText);

  // Each row moves y by its height and a margin: 51, 112 and 173 in a 400 × 360 form.
  y += line + margin;
  const Rect check{client.left + margin, y + 2, line - 4, line - 4};
  draw_sunken(form, check, c::kWindow);
  // An inset of three clears the box's two-pixel bevel.
  draw_check_mark(form, {check.left + 3, check.top + 3, check.width - 6, check.height - 6},
                  c::kGreen);
  draw_text(form, check.left + check.width + margin, y + (line - text_height(scale)) / 2, "Spin",
            c::kText, scale);

  y += line + margin;
  const Rect bar{client.left + margin, y, client.width - 2 * margin, std::max(4, line / 2)};
  draw_sunken(form, bar, c::kWindow);
  // Three fifths of the width inside the bevel: a bar 360 wide has 356 inside, of which 213 are
  // green.
  fill_rect(form, {bar.left + 2, bar.top + 2, (bar.width - 4) * 3 / 5, bar.height - 4}, c::kGreen);

  const int button_width = std::max(text_width("Cancel", scale) + 12, client.width / 5);
  const int button_top = client.top + client.height - margin - line;
  const Rect cancel{client.left + client.width - margin - button_width, button_top, button_width,
                    line};
  const Rect ok{cancel.left - margin - button_width, button_top, button_width, line};
  // Painted before the button and one pixel larger on each side, so that a black outline remains
  // around OK and sets it apart from Cancel.
  fill_rect(form, {ok.left - 1, ok.top - 1, ok.width + 2, ok.height + 2}, c::kDarkShadow);
  draw_raised(form, ok);
  draw_centred_text(form, ok, "OK", c::kText, scale);
  draw_raised(form, cancel);
  draw_centred_text(form, cancel, "Cancel", c::kText, scale);
}

}  // namespace

Surface draw_sample_form(int width, int height) {
  Surface form(width, height);
  // The early return keeps the layout below from working with sizes too small for borders and
  // caption.
  if (width < kMinSampleSide || height < kMinSampleSide) {
    form.fill(c::kFace);
    return form;
  }
  const int scale = height >= 360 ? 2 : 1;
  const int border = std::min(width, height) >= 64 ? 4 : 2;
  draw_raised(form, {0, 0, width, height});
  // The limit follows the text scale, 18 or 30, and stays above 7 as std::clamp requires. A 400 ×
  // 360 form has scale 2, border 4 and a caption 30 high.
  const int caption_height = std::clamp(height / 12, 7, 12 * scale + 6);
  const Rect caption{border, border, width - 2 * border, caption_height};
  draw_caption(form, caption, scale);
  // One row of the frame's grey stays between caption and client area. In the 400 × 360 form the
  // client area starts at row 35 and is 360 - 4 - 35 = 321 high, ending at the lower border.
  const int client_top = caption.top + caption.height + 1;
  draw_client(form, {border, client_top, width - 2 * border, height - border - client_top}, scale);
  return form;
}

}  // namespace tools::twirlix
