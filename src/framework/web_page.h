#pragma once

#include <QWebEnginePage>

namespace nolu::framework {

/// A page of one of our windows: the main frame stays on app://localhost, and
/// new windows (window.open, target=_blank) go to the system browser.
class WebPage : public QWebEnginePage {
  Q_OBJECT
 public:
  WebPage(QWebEngineProfile* profile, QObject* parent);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                const QString& source) override;
};

/// Hands an http, https or mailto address to the system browser; false for anything else.
bool open_in_system_browser(const QUrl& url);

/// Hands a URL or a local folder to the desktop (tests record it instead).
bool open_with_desktop(const QUrl& url);

}  // namespace nolu::framework
