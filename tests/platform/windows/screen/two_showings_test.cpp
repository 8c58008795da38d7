// A form's two showings on the real screen through the real GDI (under Wine, on an Xvfb that the
// CI script starts). The form is a real popup window painted from its picture in WM_PAINT.
//
// What is held against the Linux build: the stored files are the bytes our Linux layer writes
// for the same form picture (the picture with the one edge row that the scan-line transfer from
// start line 1 leaves out), both effects draw the frames the shared schedule gives, no GDI
// object or file is left behind by any public method, and the screen is as it was at the end.
//
// Wine's GetDIBits moves the rows our Linux layer moves for every form taller than one row, so
// the stored files are the Linux bytes. Its SetDIBits and StretchBlt change the frames' pixels;
// opening_frames_test.cpp checks them against the Linux composition and says exactly how. Here
// the frames are checked by their sizes, and the screen after the closing effect pixel for pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "component/TTwirlix.h"
#include "effect/Bitmap24.h"
#include "effect/store/raster_encoder.h"
#include "effect/store/size_file.h"
#include "host/dialogs/message_dlg_recorder.h"
#include "host/objects/TForm.h"
#include "platform/display.h"
#include "platform/win32.h"
#include "platform/windows/message_pump.h"
#include "platform/windows/tracked_handles.h"
#include "tests/platform/windows/screen/screen_part.h"
#include "tests/platform/windows/screen/screen_test.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_dir_scope.h"

namespace {

constexpr int form_left = 60;
constexpr int form_top = 50;
constexpr int form_width = 161;
constexpr int form_height = 121;

// An asymmetric picture with distinct channels, so a mirror, a turn or a row shift shows.
platform::Surface form_picture() {
  platform::Surface picture(form_width, form_height);
  for (int y = 0; y < form_height; ++y) {
    for (int x = 0; x < form_width; ++x) {
      const bool letter = (x > 30 && x < 45 && y > 20 && y < 100) ||
                          (y > 20 && y < 32 && x > 30 && x < 110) ||
                          (y > 52 && y < 62 && x > 30 && x < 90);
      picture.set_pixel(x, y,
                        letter ? platform::Color{0x20, 0x30, 0xE0}
                               : platform::Color{static_cast<std::uint8_t>(x), 0x90,
                                                 static_cast<std::uint8_t>(y * 2)});
    }
  }
  return picture;
}

// The raster file for a capture whose rows `moved` says which rows of the picture arrive where:
// moved(row) gives the picture row that lands in buffer row `row`, or -1 for a row left zero.
template <typename Moved>
std::vector<std::uint8_t> raster_file_for(const platform::Surface& picture, Moved moved) {
  effect::Bitmap24 pixels(picture.width(), picture.height());
  for (int row = 0; row < picture.height(); ++row) {
    const int from = moved(row);
    if (from >= 0) std::copy_n(picture.row(from), picture.stride(), pixels.row(row));
  }
  return effect::store::encode_raster_file({pixels.data(), pixels.size_bytes()});
}

struct Size {
  std::uint32_t w;
  std::int32_t q;
  friend bool operator==(const Size&, const Size&) = default;
};

std::vector<Size> drawn_sizes(const std::vector<effect::FrameEvent>& events) {
  std::vector<Size> sizes;
  for (const effect::FrameEvent& event : events) {
    if (event.drawn) sizes.push_back({event.w, event.q});
  }
  return sizes;
}

struct Frames {
  std::vector<effect::FrameEvent> opening;
  std::vector<effect::FrameEvent> closing;
};

TEST_F(WinScreen, TwoShowingsStoreTheLinuxBytesAndLeaveTheScreenAsItWas) {
  test_support::TempDirScope temp;
  host::MessageDlgRecorder messages;
  const platform::Surface picture = form_picture();
  const platform::Surface before = screen_part(form_left, form_top, form_width, form_height + 2);

  Frames frames;
  auto showing = [&](bool first) {
    host::TForm form(nullptr);
    form.SetBounds(form_left, form_top, form_width, form_height);
    form.SetPicture(picture);
    auto* twirlix = new TTwirlix(&form);
    twirlix->SetWdminCreate(20);
    twirlix->SetDobwdCreate(12);
    twirlix->SetDobygCreate(0.3);
    twirlix->SetDobwdClose(12);
    twirlix->SetWdminClose(20);
    twirlix->set_frame_listener([&](const effect::FrameEvent& event) {
      (event.effect == effect::EffectKind::Opening ? frames.opening : frames.closing)
          .push_back(event);
    });

    // Counted by tracking: Wine's GetGuiResources answers 0 whatever is alive.
    const platform::LiveHandles none{};
    const platform::LiveHandles held_image{1, 1, 0};
    ASSERT_EQ(platform::live_handles(), none);
    twirlix->Rotate_Create();
    EXPECT_EQ(platform::live_handles(), first ? none : held_image) << "only the held image stays";
    EXPECT_EQ(twirlix->effect_done(), !first);
    form.Show();
    platform::windows::pump_messages();
    twirlix->Rotate_Resize();
    EXPECT_EQ(platform::live_handles(), first ? none : held_image) << "Rotate_Resize makes none";
    EXPECT_EQ(screen_part(form_left, form_top, form_width, form_height), picture)
        << "the popup paints its picture in WM_PAINT";
    twirlix->Rotate_Closes();
    platform::windows::pump_messages();
    EXPECT_EQ(platform::live_handles(), none) << "Rotate_Closes releases everything, the image too";
    EXPECT_FALSE(form.Visible());
  };

  showing(true);
  EXPECT_TRUE(frames.opening.empty());
  EXPECT_TRUE(frames.closing.empty());

  // The section's rows 0 ... h - 2 reach the buffer and the last stays zero, as on Linux.
  const auto linux_raster =
      raster_file_for(picture, [](int row) { return row < form_height - 1 ? row : -1; });
  const auto size = effect::store::size_file_bytes(form_width, form_height);
  EXPECT_EQ(test_support::read_file(temp.file("Rastr.rrr")), linux_raster);
  EXPECT_EQ(test_support::read_file(temp.file("Size.sss")),
            std::vector<std::uint8_t>(size.begin(), size.end()));

  showing(false);
  EXPECT_FALSE(frames.opening.empty());
  EXPECT_FALSE(frames.closing.empty());
  EXPECT_EQ(screen_part(form_left, form_top, form_width, form_height + 2), before)
      << "the closing effect puts back what lay behind the form";
  EXPECT_TRUE(messages.calls().empty());

  // The sizes the shared schedule gives for this form and these steps, as the Linux build draws
  // them; every frame drawn.
  const std::vector<Size> opening{{20, 15}, {32, 24}, {44, 33}, {56, 42},
                                  {68, 51}, {80, 60}, {92, 69}};
  const std::vector<Size> closing{{97, 73}, {85, 64}, {73, 55}, {61, 46},
                                  {49, 37}, {37, 28}, {25, 19}};
  EXPECT_EQ(drawn_sizes(frames.opening), opening);
  EXPECT_EQ(drawn_sizes(frames.closing), closing);
}

}  // namespace
