// The baseline of tools/measure_footprint.sh: a bare Qt WebEngine program with
// N trivial views on one named persistent profile, the first shown and the
// others created hidden, as the companion lays out its windows. Whatever the
// companion costs beyond this is its own.
//   nolu_bare_webviews VIEWS PROFILE_FOLDER [pet|pet-overlay]
// With "pet" the shown view draws what an idle pet must: it covers its
// screen, transparent, with a figure that blinks every 5 s for
// 250 ms; that is the floor of the companion's idle drawing. With
// "pet-overlay" the second view is shown too, over the same screen,
// transparent, click-through and on top, drawing nothing: as the companion
// keeps its toast overlay shown.
#include <QApplication>
#include <QScreen>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "bare_drawing.h"

namespace {

constexpr const char* kPage =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>bare</title>"
    "<style>html,body{background:transparent!important;margin:0}</style></head>"
    "<body><p>bare view</p></body></html>";

constexpr const char* kOverlayPage =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>bare overlay</title>"
    "<style>html,body{background:transparent!important;margin:0}</style></head><body></body></html>";

constexpr const char* kPetPage =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>bare pet</title>"
    "<style>html,body{background:transparent!important;margin:0;height:100%;overflow:hidden}"
    ".pet{position:absolute;right:40px;bottom:40px;width:200px;height:200px;"
    "border-radius:50%;background:#f0a050}"
    ".eye{position:absolute;top:70px;width:24px;height:32px;border-radius:12px;background:#333}"
    ".shut .eye{height:4px;top:84px}</style></head>"
    "<body><div class=\"pet\" id=\"pet\"><div class=\"eye\" style=\"left:55px\"></div>"
    "<div class=\"eye\" style=\"left:121px\"></div></div><script>"
    "const pet=document.getElementById('pet');"
    "setInterval(()=>{pet.classList.add('shut');setTimeout(()=>pet.classList.remove('shut'),250)},5000)"
    "</script></body></html>";

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc == 4 ? argv[3] : "";
  const bool overlay = mode == "pet-overlay";
  const bool pet = mode == "pet" || overlay;
  if ((argc != 3 && !pet) || std::atoi(argv[1]) < (overlay ? 2 : 1)) {
    std::fprintf(stderr, "usage: %s VIEWS PROFILE_FOLDER [pet|pet-overlay]\n", argv[0]);
    return 2;
  }
  const int count = std::atoi(argv[1]);
  draw_as_the_companion();
  QApplication app(argc, argv);

  auto* profile = new QWebEngineProfile(QStringLiteral("bare"), &app);
  profile->setPersistentStoragePath(QString::fromLocal8Bit(argv[2]));
  profile->setCachePath(QString::fromLocal8Bit(argv[2]) + QStringLiteral("/cache"));
  profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);

  std::vector<std::unique_ptr<QWebEngineView>> views;
  for (int i = 0; i < count; ++i) {
    auto view = std::make_unique<QWebEngineView>();
    const bool first = i == 0;
    const bool shown_overlay = overlay && i == 1;
    const bool shown = first || shown_overlay;
    if (shown) view->setAttribute(Qt::WA_TranslucentBackground);
    view->setWindowFlags(Qt::Window | Qt::FramelessWindowHint |
                         (shown ? Qt::WindowStaysOnTopHint : Qt::Widget) |
                         (shown_overlay ? Qt::WindowTransparentForInput : Qt::Widget));
    auto* page = new QWebEnginePage(profile, view.get());
    if (shown) page->setBackgroundColor(Qt::transparent);
    view->setPage(page);
    if ((first && pet) || shown_overlay)
      view->setGeometry(QGuiApplication::primaryScreen()->geometry());
    else
      view->resize(first ? 300 : 400, 300);
    view->winId();  // a native window for every view, as the companion pre-creates its windows
    const char* html = first && pet ? kPetPage : shown_overlay ? kOverlayPage : kPage;
    page->setHtml(QString::fromUtf8(html), QUrl(QStringLiteral("https://bare.invalid/")));
    if (shown) view->show();
    views.push_back(std::move(view));
  }
  std::printf("bare-webviews views=%d%s\n", count, overlay ? " pet-overlay" : pet ? " pet" : "");
  std::fflush(stdout);
  const int code = QApplication::exec();
  views.clear();
  return code;
}
