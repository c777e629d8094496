#pragma once

#include <functional>

#include <QWebEnginePage>

namespace nolu::framework {

/// A page of one of our windows: the main frame stays on app://localhost; links
/// and new windows (window.open, target=_blank) go to the system browser where
/// the window's opener grant allows the address, a new window only on the
/// user's click. No page of ours is ever made for a new window.
class WebPage : public QWebEnginePage {
  Q_OBJECT
 public:
  /// `may_open` answers whether the window's opener grant allows the address.
  WebPage(QWebEngineProfile* profile, QObject* parent, std::function<bool(const QUrl&)> may_open);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                const QString& source) override;

 private:
  void open_outside(const QUrl& url);

  std::function<bool(const QUrl&)> may_open_;
};

/// Hands an http, https or mailto address to the system browser; false for anything else.
bool open_in_system_browser(const QUrl& url);

/// Hands a URL or a local folder to the desktop (tests record it instead).
bool open_with_desktop(const QUrl& url);

}  // namespace nolu::framework
