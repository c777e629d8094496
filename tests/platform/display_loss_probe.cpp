// The toolkit meeting the loss of its display on its own Xlib connection, for
// the whole-program tests (the test kills the test desktop's X server).
//   nolu_display_loss_probe
// Starts the toolkit with the program's watch of its display and one Xlib
// connection of the program's own (as the input source holds), shows a
// window and prints "ready". Each line on stdin then gives the window a cursor
// shape the toolkit has not loaded yet, which it loads on its Xlib
// connection (as when a page's pointer changes). Once stdin ends it prints
// "survived", waits for the watch to report the loss ("lost") and ends with 0.
// A process ended by Xlib prints neither.
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include <QCursor>
#include <QGuiApplication>
#include <QRasterWindow>
#include <QSocketNotifier>
#include <QTimer>

#include "platform/x11/x11_display_loss.h"
#include "platform/x11/x11_xlib_display.h"

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  Display* own = nolu::platform::open_x11_display("");
  if (!own) {
    std::fprintf(stderr, "cannot open the display\n");
    return 2;
  }
  bool lost = false;
  if (!nolu::platform::watch_x11_display_loss([&] { lost = true; })) {
    std::fprintf(stderr, "the display cannot be watched\n");
    return 2;
  }
  QRasterWindow window;
  window.resize(200, 200);
  window.show();

  const Qt::CursorShape shapes[] = {Qt::WaitCursor, Qt::CrossCursor, Qt::IBeamCursor, Qt::SizeAllCursor,
                                    Qt::PointingHandCursor, Qt::ForbiddenCursor, Qt::BusyCursor};
  std::size_t next_shape = 0;
  QSocketNotifier input(0, QSocketNotifier::Read);
  // Read straight from the descriptor: a buffered stream could hold lines the notifier never reports.
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char bytes[256];
    const ssize_t got = ::read(0, bytes, sizeof bytes);
    if (got > 0) {
      for (auto lines = std::count(bytes, bytes + got, '\n'); lines > 0; --lines)
        window.setCursor(shapes[next_shape++ % std::size(shapes)]);
      return;
    }
    input.setEnabled(false);
    std::printf("survived\n");
    std::fflush(stdout);
    auto* wait = new QTimer(&app);
    QObject::connect(wait, &QTimer::timeout, [&] {
      if (!lost) return;
      std::printf("lost\n");
      std::fflush(stdout);
      QCoreApplication::exit(0);
    });
    wait->start(20);
  });

  QTimer::singleShot(0, [] {
    std::printf("ready\n");
    std::fflush(stdout);
  });
  const int code = app.exec();
  nolu::platform::close_x11_display(own);
  return code;
}

