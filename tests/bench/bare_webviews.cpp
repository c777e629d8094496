// The baseline of tools/measure_footprint.sh: a bare Qt WebEngine program with
// N trivial views on one named persistent profile, the first shown and the
// others created hidden, as the companion lays out its windows. Whatever the
// companion costs beyond this is its own.
//   nolu_bare_webviews VIEWS PROFILE_FOLDER
#include <QApplication>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr const char* kPage =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>bare</title>"
    "<style>html,body{background:transparent!important;margin:0}</style></head>"
    "<body><p>bare view</p></body></html>";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::atoi(argv[1]) < 1) {
    std::fprintf(stderr, "usage: %s VIEWS PROFILE_FOLDER\n", argv[0]);
    return 2;
  }
  const int count = std::atoi(argv[1]);
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);

  auto* profile = new QWebEngineProfile(QStringLiteral("bare"), &app);
  profile->setPersistentStoragePath(QString::fromLocal8Bit(argv[2]));
  profile->setCachePath(QString::fromLocal8Bit(argv[2]) + QStringLiteral("/cache"));
  profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);

  std::vector<std::unique_ptr<QWebEngineView>> views;
  for (int i = 0; i < count; ++i) {
    auto view = std::make_unique<QWebEngineView>();
    const bool first = i == 0;
    if (first) view->setAttribute(Qt::WA_TranslucentBackground);
    view->setWindowFlags(Qt::Window | Qt::FramelessWindowHint |
                         (first ? Qt::WindowStaysOnTopHint : Qt::Widget));
    auto* page = new QWebEnginePage(profile, view.get());
    if (first) page->setBackgroundColor(Qt::transparent);
    view->setPage(page);
    view->resize(first ? 300 : 400, first ? 300 : 300);
    view->winId();  // a native window for every view, as the companion pre-creates its windows
    page->setHtml(QString::fromUtf8(kPage), QUrl(QStringLiteral("https://bare.invalid/")));
    if (first) view->show();
    views.push_back(std::move(view));
  }
  std::printf("bare-webviews views=%d\n", count);
  std::fflush(stdout);
  const int code = QApplication::exec();
  views.clear();
  return code;
}
