#include "framework/web_page.h"

#include <cstdio>
#include <cstdlib>

#include <QDesktopServices>

#include "build_kind/test_hook.h"
#include "framework/page_origin.h"

namespace nolu::framework {

namespace {

/// Catches the first navigation of a page opened by window.open or target=_blank.
class ExternalLinkPage : public QWebEnginePage {
 public:
  ExternalLinkPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
    if (!handled_) {
      handled_ = true;
      if (!open_in_system_browser(url))
        std::fprintf(stderr, "[webview] refused to open %s\n", url.toString().toStdString().c_str());
      deleteLater();
    }
    return false;
  }

 private:
  bool handled_ = false;
};

}  // namespace

bool open_in_system_browser(const QUrl& url) {
  if (!is_external_browser_url(url.toString(QUrl::FullyEncoded).toStdString())) return false;
  return open_with_desktop(url);
}

bool open_with_desktop(const QUrl& url) {
  if (const auto log = test_hook("NOLU_TEST_OPENED_URLS"); log && !log->empty()) {
    // Tests record what would have opened instead of starting a browser.
    if (FILE* file = std::fopen(log->c_str(), "a")) {
      std::fprintf(file, "%s\n", url.toString(QUrl::FullyEncoded).toStdString().c_str());
      std::fclose(file);
    }
    return true;
  }
  return QDesktopServices::openUrl(url);
}

WebPage::WebPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) {
  if (!is_main_frame) return true;
  if (is_app_origin(url.toString(QUrl::FullyEncoded).toStdString())) return true;
  if (type == NavigationTypeLinkClicked && open_in_system_browser(url)) return false;
  std::fprintf(stderr, "[webview] blocked navigation to %s\n", url.toString().toStdString().c_str());
  return false;
}

QWebEnginePage* WebPage::createWindow(WebWindowType) { return new ExternalLinkPage(profile(), this); }

void WebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                       const QString& source) {
  if (!test_hook("NOLU_WEB_CONSOLE")) return;
  static const char* names[] = {"info", "warn", "error"};
  std::fprintf(stderr, "[console:%s] %s (%s:%d)\n", names[level], message.toStdString().c_str(),
               source.toStdString().c_str(), line);
}

}  // namespace nolu::framework
