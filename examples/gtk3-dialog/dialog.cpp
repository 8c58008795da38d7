// A GTK3 dialog that opens and closes with the Twirlix effects, on the X display GTK runs on.
//
// The pattern a toolkit that shows and hides its own windows needs:
//   - the form adopts the dialog's X window (no SetBounds: the form's rectangle is the window's
//     as the X server shows it, with the window manager's frame, read whenever the component
//     needs it);
//   - at show: Rotate_Create before the dialog is shown, then the toolkit's own show;
//   - at close: Write_Rastr (stores the dialog as the screen shows it, the first time at this
//     size), then the toolkit's own hide, then Rotate_Close once the dialog is off the screen;
//   - file names of its own, so that it shares no stored picture with other programs.
// Each effect blocks this thread until its last frame, so GTK draws nothing meanwhile.
//
// It runs two showings, each closed by a timer, and moves the dialog between them as a program
// may. With --check it also verifies what it did and exits non-zero when something is wrong:
// that the second opening's frames are centred on the rectangle where the dialog then shows
// (its frame, as GDK reports it), and that the picture the opening played is the dialog as it
// was shown at the first closing.
//
// Our headers come before GTK's: today platform/win32.h declares TRUE and FALSE, which GLib
// defines as macros.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <twirlix/component/TTwirlix.h>
#include <twirlix/component/forget_stored_pair.h>
#include <twirlix/effect/frame_event.h>
#include <twirlix/host/objects/TForm.h>
#include <twirlix/platform/display.h>
#include <twirlix/platform/win32.h>
#include <twirlix/platform/x11_display.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace {

constexpr int kShownMs = 700;  // how long each showing stays before its timer closes it
constexpr int kMovedLeft = 60;
constexpr int kMovedTop = 50;

struct Rectangle {
  int left = 0, top = 0, width = 0, height = 0;
};

bool same(const Rectangle& a, const Rectangle& b) {
  return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

void say(const char* what, const Rectangle& r) {
  std::printf("%s: %dx%d at %d,%d\n", what, r.width, r.height, r.left, r.top);
}

// Lets GTK handle what is pending, for about `ms` milliseconds.
void run_gtk_for(int ms) {
  const gint64 end = g_get_monotonic_time() + gint64{ms} * 1000;
  while (g_get_monotonic_time() < end) {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    g_usleep(2000);
  }
}

// Until the dialog is shown: mapped by the window manager, drawn by GTK.
void wait_until_shown(GtkWidget* dialog) {
  const gint64 end = g_get_monotonic_time() + 3 * G_USEC_PER_SEC;
  while (g_get_monotonic_time() < end && !gdk_window_is_viewable(gtk_widget_get_window(dialog))) {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    g_usleep(2000);
  }
  run_gtk_for(200);
}

// Where the dialog shows, frame included, as GDK (not Twirlix) finds it.
Rectangle frame_of(GtkWidget* dialog) {
  GdkRectangle frame{};
  gdk_window_get_frame_extents(gtk_widget_get_window(dialog), &frame);
  return Rectangle{frame.x, frame.y, frame.width, frame.height};
}

Rectangle form_rect(const host::TForm& form) {
  return Rectangle{form.Left(), form.Top(), form.Width(), form.Height()};
}

// The picture a component holds for its closing, read through a section of our own.
platform::Surface held_picture(const TTwirlix& twirlix, int width, int height) {
  platform::Surface picture(width, height);
  if (!twirlix.image_held()) return platform::Surface();
  platform::BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = platform::bi_rgb;
  void* bits = nullptr;
  const platform::HDC screen = platform::GetDC(nullptr);
  const platform::HBITMAP section =
      platform::CreateDIBSection(screen, &info, platform::dib_rgb_colors, &bits, nullptr, 0);
  const platform::HDC dc = platform::CreateCompatibleDC(screen);
  platform::ReleaseDC(nullptr, screen);
  if (section == nullptr || dc == nullptr) {
    if (dc != nullptr) platform::DeleteDC(dc);
    if (section != nullptr) platform::DeleteObject(section);
    return platform::Surface();
  }
  const platform::HGDIOBJ stock = platform::SelectObject(dc, section);
  platform::BitBlt(dc, 0, 0, width, height, twirlix.image_dc(), 0, 0, platform::srccopy);
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
  for (int y = 0; y < height; ++y)
    std::memcpy(picture.row(y), static_cast<const std::uint8_t*>(bits) + stride * y,
                static_cast<std::size_t>(width) * 3);
  platform::SelectObject(dc, stock);
  platform::DeleteDC(dc);
  platform::DeleteObject(section);
  return picture;
}

// The rows two pictures of one size share, but the bottom row, which the stored picture leaves
// black (the scan-line transfers leave it out and the effects repaint a strip over it).
bool same_but_bottom_row(const platform::Surface& a, const platform::Surface& b) {
  if (a.width() != b.width() || a.height() != b.height() || a.height() < 1) return false;
  for (int y = 0; y + 1 < a.height(); ++y)
    if (std::memcmp(a.row(y), b.row(y), static_cast<std::size_t>(a.width()) * 3) != 0) return false;
  return true;
}

// The smallest rectangle holding every pixel of `now` that differs from `before`.
Rectangle changed_area(const platform::Surface& before, const platform::Surface& now) {
  int left = now.width(), top = now.height(), right = -1, bottom = -1;
  for (int y = 0; y < now.height(); ++y)
    for (int x = 0; x < now.width(); ++x) {
      if (now.pixel(x, y) == before.pixel(x, y)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  if (right < 0) return Rectangle{};
  return Rectangle{left, top, right - left + 1, bottom - top + 1};
}

struct Run {
  platform::X11Display* screen = nullptr;
  host::TForm* form = nullptr;
  TTwirlix* twirlix = nullptr;
  GtkWidget* dialog = nullptr;
  bool check = false;
  int failures = 0;
  platform::Surface screen_before;       // the screen before the opening
  std::vector<Rectangle> opening_areas;  // what each opening frame changed on it
  platform::Surface shown_at_close;      // the dialog as the screen showed it at the first close
};

void fail(Run& run, const std::string& why) {
  std::fprintf(stderr, "gtk3-dialog: %s\n", why.c_str());
  ++run.failures;
}

// The dialog's timer: close it as the pattern says.
gboolean close_dialog(gpointer data) {
  Run& run = *static_cast<Run*>(data);
  if (run.check && run.shown_at_close.empty()) {
    const Rectangle r = form_rect(*run.form);
    run.shown_at_close = platform::Surface(r.width, r.height);
    run.screen->read(r.left, r.top, run.shown_at_close);
  }
  run.twirlix->Write_Rastr();
  gtk_widget_hide(run.dialog);
  // The closing captures what lies behind the dialog when it starts: first let the window
  // manager take the dialog off the screen and the windows under it repaint.
  gdk_display_sync(gdk_display_get_default());
  const gint64 end = g_get_monotonic_time() + G_USEC_PER_SEC;
  while (run.form->Visible() && g_get_monotonic_time() < end) g_usleep(2000);
  run_gtk_for(60);
  run.twirlix->Rotate_Close();
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

void showing(Run& run, int number) {
  const Rectangle before_show = form_rect(*run.form);
  if (run.check) {
    run.screen_before = platform::Surface(run.screen->width(), run.screen->height());
    run.screen->read(0, 0, run.screen_before);
    run.opening_areas.clear();
  }
  run.twirlix->Rotate_Create();  // plays the opening, if a picture is stored for this size
  const bool played = run.twirlix->image_held();
  gtk_widget_show_all(run.dialog);
  wait_until_shown(run.dialog);
  const Rectangle shown = frame_of(run.dialog);
  std::printf("showing %d: %s\n", number, played ? "opened with the effect" : "no picture yet");
  say("  the form said before showing", before_show);
  say("  the dialog shows", shown);
  if (run.check && number == 2) {
    if (!played) fail(run, "the second showing found no stored picture");
    if (!same(before_show, shown)) fail(run, "the opening played away from where the dialog shows");
    // Every frame grows from the centre: the area it changed is centred on the dialog.
    const int centre_x2 = 2 * shown.left + shown.width, centre_y2 = 2 * shown.top + shown.height;
    for (std::size_t i = 0; i < run.opening_areas.size(); ++i) {
      const Rectangle& a = run.opening_areas[i];
      if (a.width == 0) continue;
      const int dx = 2 * a.left + a.width - centre_x2, dy = 2 * a.top + a.height - centre_y2;
      if (std::abs(dx) > 4 || std::abs(dy) > 4) {
        fail(run, "opening frame " + std::to_string(i) + " is centred " + std::to_string(dx / 2) +
                      "," + std::to_string(dy / 2) + " off the dialog's centre");
      }
    }
    if (run.opening_areas.empty()) fail(run, "the opening drew no frame");
    const platform::Surface held = held_picture(*run.twirlix, shown.width, shown.height);
    if (!same_but_bottom_row(held, run.shown_at_close))
      fail(run, "the stored picture is not the dialog as it was shown");
  }
  g_timeout_add(kShownMs, &close_dialog, &run);
  gtk_main();
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const bool check = argc > 1 && std::strcmp(argv[1], "--check") == 0;
  GdkDisplay* gdk_display = gdk_display_get_default();
  if (gdk_display == nullptr || !GDK_IS_X11_DISPLAY(gdk_display)) {
    std::fprintf(stderr, "gtk3-dialog: needs GTK on an X11 display (GDK_BACKEND=x11)\n");
    return 2;
  }
  // The X11 display for Twirlix, on the server GTK uses; the headless one is the default.
  std::unique_ptr<platform::X11Display> x11;
  try {
    x11 = platform::make_x11_display(platform::X11Options{gdk_display_get_name(gdk_display)});
  } catch (const platform::X11Error& error) {
    std::fprintf(stderr, "gtk3-dialog: %s\n", error.what());
    return 2;
  }
  platform::X11Display& screen = *x11;
  platform::DisplayScope scope(std::move(x11));

  GtkWidget* dialog = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(dialog), "Twirlix GTK3 dialog");
  gtk_window_set_type_hint(GTK_WINDOW(dialog), GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_window_set_default_size(GTK_WINDOW(dialog), 300, 180);
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(box), 16);
  gtk_box_pack_start(GTK_BOX(box), gtk_label_new("A dialog that turns as it opens and closes."),
                     TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(box), gtk_button_new_with_label("Close"), FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(dialog), box);
  gtk_widget_realize(dialog);  // makes its X window, unmapped

  host::TForm form(nullptr);
  if (!form.AdoptWindow(gdk_x11_window_get_xid(gtk_widget_get_window(dialog)))) {
    std::fprintf(stderr, "gtk3-dialog: the form could not adopt the dialog's window\n");
    return 1;
  }
  TTwirlix& twirlix = host::make_owned<TTwirlix>(form);
  twirlix.SetFileNamerastr("TwirlixGtk3Dialog.rrr");
  twirlix.SetFileNamesize("TwirlixGtk3Dialog.sss");
  twirlix.SetWdminCreate(24);
  twirlix.SetDobwdCreate(24);
  twirlix.SetDobygCreate(0.3);
  twirlix.SetWdminClose(24);
  twirlix.SetDobwdClose(24);
  twirlix.SetDobygClose(0.3);
  // This run stores the dialog as it looks now, whatever an earlier run stored.
  forget_stored_pair(twirlix);

  Run run;
  run.screen = &screen;
  run.form = &form;
  run.twirlix = &twirlix;
  run.dialog = dialog;
  run.check = check;
  if (check) {
    twirlix.set_frame_listener([&run](const effect::FrameEvent& event) {
      if (event.effect != effect::EffectKind::Opening || !event.drawn) return;
      platform::Surface now(run.screen->width(), run.screen->height());
      run.screen->read(0, 0, now);
      run.opening_areas.push_back(changed_area(run.screen_before, now));
    });
  }
  showing(run, 1);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_NONE);
  // The program moves its dialog while it is hidden. A window manager may still be handing the
  // hidden dialog back to the root window, which puts it where its frame was: the program moves
  // it again until its move holds, as it would see it do.
  for (int attempt = 0; attempt < 50; ++attempt) {
    gtk_window_move(GTK_WINDOW(dialog), kMovedLeft, kMovedTop);
    gdk_window_move(gtk_widget_get_window(dialog), kMovedLeft, kMovedTop);
    gdk_display_sync(gdk_display_get_default());
    run_gtk_for(20);
    const Rectangle now = form_rect(form);
    if (now.left == kMovedLeft && now.top == kMovedTop) break;
  }
  showing(run, 2);
  twirlix.set_frame_listener(nullptr);
  gtk_widget_destroy(dialog);
  if (check)
    std::printf(run.failures == 0 ? "checked: all good\n" : "checked: %d faults\n", run.failures);
  return run.failures == 0 ? 0 : 1;
}
