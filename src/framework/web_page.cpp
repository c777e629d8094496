#include "framework/web_page.h"

#include <cstdio>
#include <cstdlib>

#include <QDesktopServices>
#include <QWebEngineNewWindowRequest>

#include "build_kind/test_hook.h"
#include "framework/page_origin.h"

namespace nolu::framework {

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

WebPage::WebPage(QWebEngineProfile* profile, QObject* parent, std::function<bool(const QUrl&)> may_open)
    : QWebEnginePage(profile, parent), may_open_(std::move(may_open)) {
  // Asked before createWindow, with the address and whether the user's click made it.
  connect(this, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
    if (request.isUserInitiated()) return open_outside(request.requestedUrl());
    std::fprintf(stderr, "[webview] refused to open %s without a click\n",
                 request.requestedUrl().toString().toStdString().c_str());
  });
}

void WebPage::open_outside(const QUrl& url) {
  if (may_open_ && may_open_(url) && open_in_system_browser(url)) return;
  std::fprintf(stderr, "[webview] refused to open %s\n", url.toString().toStdString().c_str());
}

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) {
  if (!is_main_frame) return true;
  if (is_app_origin(url.toString(QUrl::FullyEncoded).toStdString())) return true;
  if (type == NavigationTypeLinkClicked) {
    open_outside(url);
    return false;
  }
  std::fprintf(stderr, "[webview] blocked navigation to %s\n", url.toString().toStdString().c_str());
  return false;
}

// The new window's address went outside (or nowhere) when it was asked for: no page is made for it.
QWebEnginePage* WebPage::createWindow(WebWindowType) { return nullptr; }

void WebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                       const QString& source) {
  if (!test_hook("NOLU_WEB_CONSOLE")) return;
  static const char* names[] = {"info", "warn", "error"};
  std::fprintf(stderr, "[console:%s] %s (%s:%d)\n", names[level], message.toStdString().c_str(),
               source.toStdString().c_str(), line);
}

}  // namespace nolu::framework
