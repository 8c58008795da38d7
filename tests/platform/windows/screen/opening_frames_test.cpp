// The opening effect's frames on Wine's screen, pixel for pixel, and exactly how they differ from
// the Linux build's frames of the same form. Two of Wine's behaviours make the difference, and
// each is modelled here rather than the comparison skipped:
//
//   1. SetDIBits from start line 1 moves buffer rows 1 ... h - 1 into section rows 0 ... h - 2
//      (tests/platform/windows/scan_lines_test.cpp). The decoded image therefore sits one row
//      higher in its section than on Linux, its last two rows black.
//   2. StretchBlt in the context's default mode (BLACKONWHITE) ANDs together the pixels it drops
//      when it shrinks, where our Linux layer samples the nearest pixel
//      (tests/platform/windows/stretch_test.cpp). The frame pixels are taken from Wine's own
//      StretchBlt.
//
// The background is read and the composed output written whole, from scan line 0, which Wine
// moves no row of: the screen shows the output as composed. Everything else is the Linux build's:
// the frames' sizes and angles, GetDIBits's rows, and Compose_Frame's bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "component/TTwirlix.h"
#include "effect/compose/frame.h"
#include "effect/section_transfer.h"
#include "host/dialogs/message_dlg_recorder.h"
#include "host/objects/TForm.h"
#include "platform/display.h"
#include "platform/win32.h"
#include "platform/windows/message_pump.h"
#include "tests/platform/windows/screen/screen_part.h"
#include "tests/platform/windows/screen/screen_test.h"
#include "tests/support/temp_dir_scope.h"

namespace {

using effect::Bitmap24;

constexpr int form_left = 200;
constexpr int form_top = 150;
constexpr int form_width = 150;
constexpr int form_height = 110;

Bitmap24 form_picture() {
  Bitmap24 picture(form_width, form_height);
  for (int y = 0; y < form_height; ++y)
    for (int x = 0; x < form_width; ++x)
      picture.set_pixel(x, y,
                        {static_cast<std::uint8_t>(x * 3 + y), static_cast<std::uint8_t>(y * 2),
                         static_cast<std::uint8_t>(x < 40 && y < 30 ? 0xF0 : 0x30 + x)});
  return picture;
}

Bitmap24 rows_up(const Bitmap24& picture, int by) {
  Bitmap24 moved(picture.width(), picture.height());
  for (int row = 0; row + by < picture.height(); ++row)
    std::memcpy(moved.row(row), picture.row(row + by), picture.stride());
  return moved;
}

Bitmap24 without_last_row(Bitmap24 picture) {
  if (picture.height() > 0) std::fill_n(picture.row(picture.height() - 1), picture.stride(), 0);
  return picture;
}

// Wine's StretchBlt of `source` to w × q between two memory contexts in their default mode.
Bitmap24 wine_stretch(const Bitmap24& source, int w, int q) {
  const HDC screen = ::GetDC(nullptr);
  const HDC from = ::CreateCompatibleDC(screen);
  const HDC to = ::CreateCompatibleDC(screen);
  void* from_bits = nullptr;
  void* to_bits = nullptr;
  const BITMAPINFO from_info = effect::bitmap_header(source.width(), source.height());
  const BITMAPINFO to_info = effect::bitmap_header(w, q);
  const HBITMAP from_section =
      ::CreateDIBSection(from, &from_info, platform::dib_rgb_colors, &from_bits, nullptr, 0);
  const HBITMAP to_section =
      ::CreateDIBSection(to, &to_info, platform::dib_rgb_colors, &to_bits, nullptr, 0);
  std::memcpy(from_bits, source.data(), source.size_bytes());
  const HGDIOBJ from_old = ::SelectObject(from, from_section);
  const HGDIOBJ to_old = ::SelectObject(to, to_section);
  ::StretchBlt(to, 0, 0, w, q, from, 0, 0, source.width(), source.height(), platform::srccopy);
  ::GdiFlush();
  Bitmap24 frame(w, q);
  std::memcpy(frame.data(), to_bits, frame.size_bytes());
  ::SelectObject(from, from_old);
  ::SelectObject(to, to_old);
  ::DeleteObject(from_section);
  ::DeleteObject(to_section);
  ::DeleteDC(from);
  ::DeleteDC(to);
  ::ReleaseDC(nullptr, screen);
  return frame;
}

struct ShownFrame {
  effect::FrameEvent event;
  Bitmap24 screen;
};

void store_the_form(const Bitmap24& picture) {
  host::TForm form(nullptr);
  form.SetBounds(form_left, form_top, form_width, form_height);
  form.SetPicture(picture);
  auto* twirlix = new TTwirlix(&form);
  twirlix->Rotate_Create();
  form.Show();
  twirlix->Rotate_Closes();
  platform::windows::pump_messages();
}

TEST_F(WinScreen, OpeningFramesAreTheLinuxCompositionMovedAsWineMovesRows) {
  test_support::TempDirScope temp;
  host::MessageDlgRecorder messages;
  const Bitmap24 picture = form_picture();
  store_the_form(picture);

  const Bitmap24 before = screen_part(form_left, form_top, form_width, form_height + 2);
  std::vector<ShownFrame> frames;
  {
    host::TForm form(nullptr);
    form.SetBounds(form_left, form_top, form_width, form_height);
    form.SetPicture(picture);
    auto* twirlix = new TTwirlix(&form);
    twirlix->SetWdminCreate(30);
    twirlix->SetDobwdCreate(14);
    twirlix->SetDobygCreate(0.25);
    twirlix->set_frame_listener([&](const effect::FrameEvent& event) {
      if (event.drawn && event.effect == effect::EffectKind::Opening)
        frames.push_back({event, screen_part(form_left, form_top, form_width, form_height)});
    });
    twirlix->Rotate_Create();
    ASSERT_TRUE(twirlix->effect_done());
  }  // the form goes with its TTwirlix, which releases the image it holds
  // Widths 30, 44, ... while the diagonal stays below the shorter side, 110.
  std::vector<std::uint32_t> widths;
  for (const ShownFrame& shown : frames) widths.push_back(shown.event.w);
  ASSERT_EQ(widths, (std::vector<std::uint32_t>{30, 44, 58, 72, 86}));

  // What the stored image is once Wine has written its rows into the decoded section (1.).
  const Bitmap24 stored = without_last_row(picture);
  const Bitmap24 decoded = rows_up(stored, 1);
  // The background as the effect reads it back: whole, from scan line 0.
  Bitmap24 background(form_width, form_height);
  for (int row = 0; row < form_height; ++row)
    std::memcpy(background.row(row), before.row(row), background.stride());

  for (const ShownFrame& shown : frames) {
    const auto w = static_cast<int>(shown.event.w);
    const int q = shown.event.q;
    const Bitmap24 frame = without_last_row(wine_stretch(decoded, w, q));  // 2.
    const Bitmap24 output = effect::compose::Compose_Frame(
        background, frame, {shown.event.w, q, shown.event.angle, form_width / 2, form_height / 2});
    EXPECT_EQ(shown.screen, output) << "frame " << shown.event.index << ", " << w << " x " << q;
  }
  EXPECT_TRUE(messages.calls().empty());
}

}  // namespace
