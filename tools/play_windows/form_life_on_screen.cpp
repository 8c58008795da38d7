#include "tools/play_windows/form_life_on_screen.h"

#include <cstdint>

#include "component/TTwirlix.h"
#include "host/objects/TForm.h"
#include "platform/surface.h"
#include "platform/win32.h"
#include "platform/windows/message_pump.h"
#include "tools/common/properties/property_options.h"

namespace tools::play_windows {
namespace {

// A picture that shows a turn or a mirror at a glance: a light panel with a dark caption bar,
// a red "F" towards the top left and a blue corner mark at the bottom right.
platform::Surface form_picture(int width, int height) {
  platform::Surface picture(width, height);
  const int caption = height / 12 + 4;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      platform::Color color{0xE0, 0xE0, static_cast<std::uint8_t>(0xC0 + (x * 0x20) / width)};
      if (y < caption) color = {0x80, 0x30, 0x10};
      const bool stem =
          x >= width / 8 && x < width / 8 + width / 16 && y >= height / 4 && y < height * 3 / 4;
      const bool top_bar =
          y >= height / 4 && y < height / 4 + height / 12 && x >= width / 8 && x < width / 2;
      const bool middle_bar = y >= height * 2 / 5 && y < height * 2 / 5 + height / 14 &&
                              x >= width / 8 && x < width * 3 / 8;
      if (stem || top_bar || middle_bar) color = {0x20, 0x20, 0xD0};
      if (x > width * 7 / 8 && y > height * 7 / 8) color = {0xD0, 0x40, 0x20};
      picture.set_pixel(x, y, color);
    }
  }
  return picture;
}

// How long keep_shown sleeps between two looks at the queue: often enough that a repaint is
// never noticeably late, seldom enough that waiting costs no processor time to speak of.
constexpr DWORD kPumpIntervalMs = 10;

// Pumps the form's messages for `ms` milliseconds, as an application's message loop would.
void keep_shown(int ms) {
  const DWORD start = ::GetTickCount();
  do {
    platform::windows::pump_messages();
    ::Sleep(kPumpIntervalMs);
  } while (::GetTickCount() - start < static_cast<DWORD>(ms));
}

}  // namespace

ShowingReport play_showing(const PlayOptions& options) {
  ShowingReport report;
  host::TForm form(nullptr);
  const int width = options.size.width, height = options.size.height;
  form.SetBounds(options.at.left, options.at.top, width, height);
  form.SetPicture(form_picture(width, height));
  auto* twirlix = new TTwirlix(&form);  // owned by the form
  tools::common::assign_properties(*twirlix, options.properties);
  twirlix->set_frame_listener([&report](const effect::FrameEvent& event) {
    if (!event.drawn) return;
    ++(event.effect == effect::EffectKind::Opening ? report.opening_frames : report.closing_frames);
  });

  twirlix->Rotate_Create();
  report.stored = !twirlix->effect_done();
  form.Show();
  keep_shown(options.shown_ms);
  twirlix->Rotate_Closes();
  platform::windows::pump_messages();
  return report;
}

}  // namespace tools::play_windows
