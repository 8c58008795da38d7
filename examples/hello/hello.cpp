// The smallest program with a TTwirlix: a form on the default headless screen, shown twice.
// The first showing stores the form's picture as it closes; the second opens and closes it with
// the effects. It says how many frames each effect drew, so that a run can be checked.
#include <cstdio>

#include <twirlix/component/TTwirlix.h>
#include <twirlix/effect/frame_event.h>
#include <twirlix/host/objects/TForm.h>

int main() {
  host::TForm form(nullptr);
  form.SetBounds(100, 80, 320, 240);
  TTwirlix& twirl = host::make_owned<TTwirlix>(form);
  twirl.SetWdminCreate(8);  // grow from 8 pixels wide, 8 more each frame
  twirl.SetDobwdCreate(8);
  twirl.SetWdminClose(8);
  twirl.SetDobwdClose(8);
  int openings = 0, closings = 0;
  twirl.set_frame_listener([&](const effect::FrameEvent& event) {
    if (!event.drawn) return;
    ++(event.effect == effect::EffectKind::Opening ? openings : closings);
  });
  for (int showing = 1; showing <= 2; ++showing) {
    twirl.Rotate_Create();  // as the form is about to be shown
    form.Show();
    twirl.Rotate_Closes();  // as the form closes: stores the picture, hides the form, plays the
                            // close
    std::printf("showing %d: %d opening frames, %d closing frames\n", showing, openings, closings);
    openings = closings = 0;
  }
}
