// A Qt 5 window that opens and closes with the Twirlix effects, on the X display Qt runs on, and
// is moved between its showings.
//
// The pattern a Qt program needs:
//   - the form adopts the widget's native window (winId(), made unmapped before the first show);
//   - at show: Rotate_Create, then the widget's own show();
//   - at close: Write_Rastr, then the widget's own hide(), then Rotate_Close once the window is
//     off the screen (Rotate_Closes is refused: it would hide the window behind Qt's back, and
//     Qt would never show it again);
//   - a hidden widget is moved with windowHandle()->setPosition(), which moves its X window at
//     once. QWidget::move() on a hidden widget only records the place, and Qt moves the window
//     as it maps it: the opening, which plays before, would play where the window was (with
//     TWIRLIX_DEBUG=1 the library says so when the window shows elsewhere).
// Each effect blocks this thread until its last frame, so Qt draws nothing meanwhile.
//
// Three showings: the first stores the picture; before each of the others the window is moved,
// and their openings play where it then shows. With --check it verifies that (each opening's
// frames centred on the window's frame as Qt reports it) and exits non-zero when not.
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/opening_check.h"
#include "component/TTwirlix.h"
#include "component/forget_stored_pair.h"
#include "host/objects/TForm.h"
#include "platform/display.h"
#include "platform/x11_display.h"

namespace {

// Lets Qt handle what is pending for about `ms` milliseconds, or until `done` holds.
template <class Done>
void run_qt_until(int ms, Done done) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms && !done()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(2);
  }
}

example::Box frame_of(const QWidget& widget) {
  const QRect frame = widget.frameGeometry();
  return example::Box{frame.x(), frame.y(), frame.width(), frame.height()};
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const bool check = argc > 1 && std::strcmp(argv[1], "--check") == 0;
  if (QGuiApplication::platformName() != "xcb") {
    std::fprintf(stderr, "qt5-window: needs Qt on an X11 display (QT_QPA_PLATFORM=xcb)\n");
    return 2;
  }
  std::unique_ptr<platform::X11Display> x11;
  try {
    x11 = platform::make_x11_display(platform::X11Options{std::getenv("DISPLAY")});
  } catch (const platform::X11Error& error) {
    std::fprintf(stderr, "qt5-window: %s\n", error.what());
    return 2;
  }
  platform::X11Display& screen = *x11;
  platform::DisplayScope scope(std::move(x11));

  QWidget window;
  window.setWindowTitle("Twirlix Qt 5 window");
  window.setFixedSize(300, 180);
  window.setStyleSheet("background: #d8e4f0;");
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new QLabel("A Qt window that turns as it opens and closes."));
  (void)window.winId();  // makes its X window, unmapped, and its QWindow
  window.windowHandle()->setPosition(200, 150);

  host::TForm form(nullptr);
  if (!form.AdoptWindow(window.winId())) {
    std::fprintf(stderr, "qt5-window: the form could not adopt the window\n");
    return 1;
  }
  TTwirlix& twirlix = host::make_owned<TTwirlix>(form);
  twirlix.SetFileNamerastr("TwirlixQt5Window.rrr");
  twirlix.SetFileNamesize("TwirlixQt5Window.sss");
  twirlix.SetWdminCreate(24);
  twirlix.SetDobwdCreate(24);
  twirlix.SetDobygCreate(0.3);
  twirlix.SetWdminClose(24);
  twirlix.SetDobwdClose(24);
  twirlix.SetDobygClose(0.3);
  forget_stored_pair(twirlix);  // this run stores the window as it looks now

  example::OpeningCheck checker("qt5-window", screen, twirlix);
  const QPoint places[] = {{200, 150}, {450, 270}, {60, 50}};
  for (int showing = 1; showing <= 3; ++showing) {
    // Moved while hidden, as a program may: at once, so that the opening plays where it shows.
    window.windowHandle()->setPosition(places[showing - 1]);
    run_qt_until(100, [] { return false; });
    checker.before_opening(check);
    twirlix.Rotate_Create();
    window.show();
    run_qt_until(3000, [&] { return form.Visible(); });
    run_qt_until(300, [] { return false; });  // Qt paints it and learns its frame
    checker.after_showing(showing, showing > 1, frame_of(window));
    twirlix.Write_Rastr();
    window.hide();
    run_qt_until(1000, [&] { return !form.Visible(); });
    run_qt_until(60, [] { return false; });
    twirlix.Rotate_Close();
  }
  return check ? checker.result() : 0;
}
