#pragma once

#include <chrono>

#include <QObject>
#include <QTimer>

class QWebEnginePage;

namespace nolu::framework {

/// How long a window stays hidden before its page is let go: a dialog closed and opened again
/// soon after is shown at once, one left closed costs nothing.
inline constexpr std::chrono::milliseconds kHiddenPageRestDelay{10'000};

/// A page whose window has stayed hidden for `delay` is discarded: the engine lets go of its
/// document, its scripts' heap, its images and its frames, and loads it afresh when the window is
/// shown again. For pages that only show what they are given when shown, and do nothing hidden.
class HiddenPageRest : public QObject {
 public:
  HiddenPageRest(QWebEnginePage* page, std::chrono::milliseconds delay, QObject* parent);

  /// The window was hidden: the wait starts (again).
  void window_hidden();
  /// The window is about to be shown: the wait stops, and a page let go is loaded again.
  void window_shown();

 private:
  QWebEnginePage* page_;
  QTimer timer_;
};

}  // namespace nolu::framework
