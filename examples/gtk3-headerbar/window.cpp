// A GTK3 window with a header bar that opens and closes with the Twirlix effects, moved between
// its showings. With a header bar GTK draws the window's frame itself (client-side decorations)
// and, under a compositing manager, a shadow around it in an invisible margin of its X window,
// which it declares in _GTK_FRAME_EXTENTS: the form's rectangle, and the picture stored of it,
// are the visible window without that margin.
//
// The pattern is examples/gtk3-dialog's: the form adopts the realized window; Rotate_Create
// before the toolkit's show; Write_Rastr, the toolkit's hide, then Rotate_Close at close.
//
// Three showings: the first stores the picture; before each of the others the window is moved.
// With --check it verifies that their openings play centred on the visible window as GTK lays
// it out (its header bar's top left to its content's bottom right), and exits non-zero when not.
//
// Our headers come before GTK's: today platform/win32.h declares TRUE and FALSE, which GLib
// defines as macros.
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/opening_check.h"
#include "component/TTwirlix.h"
#include "component/forget_stored_pair.h"
#include "host/objects/TForm.h"
#include "platform/display.h"
#include "platform/x11_display.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace {

// Lets GTK handle what is pending for about `ms` milliseconds, or until `done` holds.
template <class Done>
void run_gtk_until(int ms, Done done) {
  const gint64 end = g_get_monotonic_time() + gint64{ms} * 1000;
  while (g_get_monotonic_time() < end && !done()) {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    g_usleep(2000);
  }
}

// The visible window, as GTK lays it out: its header bar, and under it the window's size as GTK
// gives it (without the header bar and the shadow), on the screen.
example::Box visible_frame(GtkWidget* window) {
  gint x = 0, y = 0, width = 0, height = 0;
  gdk_window_get_origin(gtk_widget_get_window(window), &x, &y);
  gtk_window_get_size(GTK_WINDOW(window), &width, &height);
  GtkAllocation bar{};
  gtk_widget_get_allocation(gtk_window_get_titlebar(GTK_WINDOW(window)), &bar);
  return example::Box{x + bar.x, y + bar.y, bar.width, bar.height + height};
}

// Moves the hidden window so that its visible part's top left is at (left, top). GTK keeps a
// hidden window's new place until it maps it, after the opening: its X window is moved at once
// too, past the margin around the visible part. A window manager still handing the window back
// to the root may put it back where it was: it is moved again until the move holds.
void move_hidden(GtkWidget* window, int left, int top) {
  GdkWindow* own = gtk_widget_get_window(window);
  GtkAllocation bar{};
  gtk_widget_get_allocation(gtk_window_get_titlebar(GTK_WINDOW(window)), &bar);
  for (int attempt = 0; attempt < 50; ++attempt) {
    gtk_window_move(GTK_WINDOW(window), left, top);
    gdk_window_move(own, left - bar.x, top - bar.y);
    gdk_display_sync(gdk_window_get_display(own));
    run_gtk_until(20, [] { return false; });
    gint x = 0, y = 0;
    gdk_window_get_origin(own, &x, &y);
    if (x == left - bar.x && y == top - bar.y) return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const bool check = argc > 1 && std::strcmp(argv[1], "--check") == 0;
  GdkDisplay* gdk_display = gdk_display_get_default();
  if (gdk_display == nullptr || !GDK_IS_X11_DISPLAY(gdk_display)) {
    std::fprintf(stderr, "gtk3-headerbar: needs GTK on an X11 display (GDK_BACKEND=x11)\n");
    return 2;
  }
  std::unique_ptr<platform::X11Display> x11;
  try {
    x11 = platform::make_x11_display(platform::X11Options{gdk_display_get_name(gdk_display)});
  } catch (const platform::X11Error& error) {
    std::fprintf(stderr, "gtk3-headerbar: %s\n", error.what());
    return 2;
  }
  platform::X11Display& screen = *x11;
  platform::DisplayScope scope(std::move(x11));

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* bar = gtk_header_bar_new();
  gtk_header_bar_set_title(GTK_HEADER_BAR(bar), "Twirlix header bar");
  gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(bar), TRUE);
  gtk_window_set_titlebar(GTK_WINDOW(window), bar);
  gtk_window_set_default_size(GTK_WINDOW(window), 320, 200);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(box), 16);
  gtk_box_pack_start(GTK_BOX(box), gtk_label_new("Its frame is GTK's own."), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), box);
  gtk_window_move(GTK_WINDOW(window), 200, 150);
  gtk_widget_realize(window);  // makes its X window, unmapped

  host::TForm form(nullptr);
  if (!form.AdoptWindow(gdk_x11_window_get_xid(gtk_widget_get_window(window)))) {
    std::fprintf(stderr, "gtk3-headerbar: the form could not adopt the window\n");
    return 1;
  }
  TTwirlix& twirlix = host::make_owned<TTwirlix>(form);
  twirlix.SetFileNamerastr("TwirlixGtk3Headerbar.rrr");
  twirlix.SetFileNamesize("TwirlixGtk3Headerbar.sss");
  twirlix.SetWdminCreate(24);
  twirlix.SetDobwdCreate(24);
  twirlix.SetDobygCreate(0.3);
  twirlix.SetWdminClose(24);
  twirlix.SetDobwdClose(24);
  twirlix.SetDobygClose(0.3);
  forget_stored_pair(twirlix);  // this run stores the window as it looks now

  example::OpeningCheck checker("gtk3-headerbar", screen, twirlix);
  const GdkPoint places[] = {{200, 150}, {420, 290}, {60, 50}};
  for (int showing = 1; showing <= 3; ++showing) {
    if (showing > 1) move_hidden(window, places[showing - 1].x, places[showing - 1].y);
    checker.before_opening(check);
    twirlix.Rotate_Create();
    gtk_widget_show_all(window);
    run_gtk_until(3000, [&] { return form.Visible(); });
    run_gtk_until(300, [] { return false; });  // drawn by GTK
    checker.after_showing(showing, showing > 1, visible_frame(window));
    twirlix.Write_Rastr();
    gtk_widget_hide(window);
    gdk_display_sync(gdk_display);
    run_gtk_until(1000, [&] { return !form.Visible(); });
    run_gtk_until(60, [] { return false; });
    twirlix.Rotate_Close();
  }
  gtk_widget_destroy(window);
  return check ? checker.result() : 0;
}
