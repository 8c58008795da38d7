/* Two showings of one form through Twirlix's C interface.
 *
 * The first showing finds no stored picture of the form (unless an earlier run left one): the
 * form opens plainly, and as it closes its picture is stored. The second showing plays the
 * opening from that picture and, as it closes, the closing. A frame listener counts the frames;
 * the program fails unless the second showing drew both effects.
 *
 *   showings            on a headless screen in memory (Linux) or the desktop (Windows)
 *   showings x11        on the X server $DISPLAY names
 */
#include <stdio.h>
#include <string.h>

#include <twirlix/twirlix.h>
#include <twirlix/version.h>

enum { kLeft = 120, kTop = 90, kWidth = 160, kHeight = 120 };

struct frame_counts {
  int opening;
  int closing;
};

static void TWIRLIX_CALL count_frame(const twirlix_frame* frame, void* data) {
  struct frame_counts* counts = (struct frame_counts*)data;
  if (!frame->drawn) return;
  if (frame->effect == TWIRLIX_OPENING)
    ++counts->opening;
  else
    ++counts->closing;
}

static int check(twirlix_status status, const char* what) {
  if (status == TWIRLIX_OK) return 1;
  fprintf(stderr, "showings: %s: %s (%s)\n", what, twirlix_last_error(),
          twirlix_last_error_english());
  return 0;
}

/* The form's look: a blue field with a red bar and a green corner, so a turn shows. */
static void paint(unsigned char* pixels) {
  int x, y;
  for (y = 0; y < kHeight; ++y) {
    for (x = 0; x < kWidth; ++x) {
      unsigned char* pixel = pixels + (y * kWidth + x) * 3;
      int corner = x < 24 && y < 16;
      pixel[0] = corner ? 0 : 190;
      pixel[1] = corner ? 210 : 40;
      pixel[2] = (!corner && x > 60 && x < 80) ? 230 : 0;
    }
  }
}

static int showing(twirlix_form* form, twirlix_component* tw, struct frame_counts* counts,
                   int number) {
  int done = 0;
  counts->opening = counts->closing = 0;
  if (!check(twirlix_rotate_create(tw), "Rotate_Create") ||
      !check(twirlix_form_show(form), "Show") ||
      !check(twirlix_rotate_closes(tw), "Rotate_Closes") ||
      !check(twirlix_effect_done(tw, &done), "EffectDone"))
    return 0;
  printf("showing %d: %d opening frames, %d closing frames drawn\n", number, counts->opening,
         counts->closing);
  return 1;
}

int main(int argc, char** argv) {
  static unsigned char picture[kWidth * kHeight * 3];
  struct frame_counts counts = {0, 0};
  twirlix_form* form = NULL;
  twirlix_component* tw = NULL;
  char value[64];
  int ok = 1;

  /* The library that runs may be newer than the headers the program was built with. */
  printf("Twirlix %s (built with %s)\n", twirlix_version(), TWIRLIX_VERSION_STRING);
  if (argc > 1 && strcmp(argv[1], "x11") == 0 &&
      !check(twirlix_use_x11_display(NULL), "the X11 display"))
    return 1;
  if (!check(twirlix_form_create(kLeft, kTop, kWidth, kHeight, &form), "a form")) return 1;
  paint(picture);
  ok = check(twirlix_form_set_picture(form, picture, kWidth, kHeight, kWidth * 3), "its picture") &&
       check(twirlix_component_create(form, &tw), "a TTwirlix");

  /* A refusal: the component keeps its value and says why, in its words and in English. */
  if (ok && twirlix_set_property(tw, "DobwdCreate", "0") == TWIRLIX_REFUSED)
    printf("refused as it should be: %s / %s\n", twirlix_last_error(),
           twirlix_last_error_english());
  /* Steps of 8 pixels from 8 pixels wide: a few dozen frames each way. */
  ok = ok && check(twirlix_set_property(tw, "WdminCreate", "8"), "WdminCreate") &&
       check(twirlix_set_property(tw, "DobwdCreate", "8"), "DobwdCreate") &&
       check(twirlix_set_property_int(tw, "WdminClose", 8), "WdminClose") &&
       check(twirlix_set_property_int(tw, "DobwdClose", 8), "DobwdClose") &&
       check(twirlix_set_property_double(tw, "DobygClose", 0.15), "DobygClose") &&
       check(twirlix_get_property(tw, "DobygClose", value, sizeof value, NULL), "DobygClose");
  if (ok) printf("DobygClose = %s\n", value);
  ok = ok && check(twirlix_set_frame_listener(tw, count_frame, &counts), "the listener") &&
       showing(form, tw, &counts, 1) && showing(form, tw, &counts, 2);
  if (ok && (counts.opening == 0 || counts.closing == 0)) {
    fprintf(stderr, "showings: the second showing drew no %s\n",
            counts.opening == 0 ? "opening" : "closing");
    ok = 0;
  }
  if (!check(twirlix_form_free(form), "freeing the form")) ok = 0;
  return ok ? 0 : 1;
}
