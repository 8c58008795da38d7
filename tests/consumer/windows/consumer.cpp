// A TTwirlix on a form whose window the host makes, in a program with no message loop of its
// own: it pumps with the SDK's platform::windows::pump_messages_for while the form shows. Two
// showings: the first stores the picture as it closes, the second plays both effects. Also holds
// the pump to its word on WM_QUIT: a quit posted before a pump is still there for the program's
// own GetMessage afterwards, with its exit code. Exits 0 when all holds.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <twirlix/component/TTwirlix.h>
#include <twirlix/host/objects/TForm.h>
#include <twirlix/platform/surface.h>
#include <twirlix/platform/windows/message_pump.h>

#include <windows.h>

namespace {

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

// WM_QUIT posted before a pump: the pump says so and leaves it, exit code and all.
bool quit_left_for_the_program() {
  ::PostQuitMessage(3);
  const bool pumped = platform::windows::pump_messages();
  MSG message;
  const BOOL got = ::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);
  return !pumped && got && message.message == WM_QUIT && message.wParam == 3;
}

}  // namespace

int main() {
  host::TForm form(nullptr);
  form.SetBounds(100, 80, 160, 120);
  form.SetPicture(form_picture(160, 120));
  TTwirlix& twirl = host::make_owned<TTwirlix>(form);
  twirl.SetFileNamerastr("TwirlixWindowsConsumer.rrr");
  twirl.SetFileNamesize("TwirlixWindowsConsumer.sss");
  twirl.SetWdminCreate(8);
  twirl.SetDobwdCreate(8);
  twirl.SetDobsleepCreate(0);
  twirl.SetWdminClose(8);
  twirl.SetDobwdClose(8);
  twirl.SetDobsleepClose(0);
  forget_stored_picture(twirl);

  int opening[2] = {0, 0};
  int closing[2] = {0, 0};
  for (int showing = 0; showing < 2; ++showing) {
    twirl.set_frame_listener([&, showing](const effect::FrameEvent& event) {
      if (event.drawn) ++(event.effect == effect::EffectKind::Opening ? opening : closing)[showing];
    });
    twirl.Rotate_Create();
    form.Show();
    platform::windows::pump_messages_for(100);
    twirl.Rotate_Closes();
  }
  forget_stored_picture(twirl);
  const bool quit = quit_left_for_the_program();

  for (int showing = 0; showing < 2; ++showing)
    std::printf("showing %d: %d opening frames, %d closing frames\n", showing + 1, opening[showing],
                closing[showing]);
  const bool played = opening[0] == 0 && closing[0] == 0 && opening[1] > 0 && closing[1] > 0;
  if (!played || !quit || form.Visible()) {
    std::printf("FAILED: %s\n", !played ? "the effects did not play as they should"
                                : !quit ? "the pump did not leave WM_QUIT to the program"
                                        : "the form still shows");
    return 1;
  }
  std::printf("windows consumer: passed\n");
  return 0;
}
