// A TTwirlix on a form, as an application uses it, on the headless display: two showings. The
// first stores the form's picture as it closes; the second opens and closes with the effects.
// Exits 0 when the second showing played both effects and the first neither, and the screen
// shows the desktop again at the end.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <twirlix/component/TTwirlix.h>
#include <twirlix/host/objects/TForm.h>
#include <twirlix/platform/display.h>
#include <twirlix/platform/surface.h>

namespace {

struct Counts {
  int opening = 0;
  int closing = 0;
};

// A picture that shows a mirror or a swapped red and blue: a red bar at the top left on blue.
platform::Surface form_picture(int width, int height) {
  platform::Surface picture(width, height);
  picture.fill({200, 60, 20});
  for (int y = 4; y < 16; ++y)
    for (int x = 4; x < width / 2; ++x) picture.set_pixel(x, y, {20, 30, 230});
  return picture;
}

void forget_stored_picture(const TTwirlix& twirl) {
  std::error_code error;
  std::filesystem::remove(std::filesystem::path(twirl.temp_dir()) / twirl.FileNamerastr(), error);
  std::filesystem::remove(std::filesystem::path(twirl.temp_dir()) / twirl.FileNamesize(), error);
}

}  // namespace

int main() {
  platform::DisplayScope screen(platform::make_headless_display(400, 300));
  const platform::Surface desktop = screen.display().snapshot();

  host::TForm form(nullptr);
  form.SetBounds(100, 80, 160, 120);
  form.SetPicture(form_picture(160, 120));
  TTwirlix& twirl = host::make_owned<TTwirlix>(form);
  twirl.SetFileNamerastr("TwirlixConsumer.rrr");
  twirl.SetFileNamesize("TwirlixConsumer.sss");
  twirl.SetWdminCreate(8);  // from 8 pixels wide, 8 more each frame, turning 0.2856 each
  twirl.SetDobwdCreate(8);
  twirl.SetDobygCreate(0.2856);
  twirl.SetDobsleepCreate(0);
  twirl.SetWdminClose(8);
  twirl.SetDobwdClose(8);
  twirl.SetDobygClose(0.2856);
  twirl.SetDobsleepClose(0);
  forget_stored_picture(twirl);

  Counts showings[2];
  for (Counts& counts : showings) {
    twirl.set_frame_listener([&counts](const effect::FrameEvent& event) {
      if (!event.drawn) return;
      ++(event.effect == effect::EffectKind::Opening ? counts.opening : counts.closing);
    });
    twirl.Rotate_Create();
    form.Show();
    twirl.Rotate_Closes();
  }
  const bool desktop_back = screen.display().snapshot() == desktop;
  forget_stored_picture(twirl);

  for (int showing = 0; showing < 2; ++showing)
    std::printf("showing %d: %d opening frames, %d closing frames\n", showing + 1,
                showings[showing].opening, showings[showing].closing);
  const bool played = showings[0].opening == 0 && showings[0].closing == 0 &&
                      showings[1].opening > 0 && showings[1].closing > 0;
  if (!played || !desktop_back || !twirl.effect_done()) {
    std::printf("FAILED: %s\n", !played         ? "the effects did not play as they should"
                                : !desktop_back ? "the desktop is not back after the close"
                                                : "the component does not say its effect is done");
    return 1;
  }
  std::printf("both effects played\n");
  return 0;
}
