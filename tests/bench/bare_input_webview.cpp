// The baseline of tools/measure_input.sh: a bare Qt WebEngine program that
// receives the desktop's XInput2 raw key events on a thread of its own and
// hands each to one web view as an event over a QWebChannel, as the companion
// hands them to the pet page. Whatever the companion costs per key beyond
// this is its own.
//   nolu_bare_input_webview [pet]
// With "pet" the view draws what a pet must for each key, and no more: it
// covers its monitor, transparent and on top as the pet's window does, and
// shows a figure whose paw goes down at a press and a count that goes up at
// a release, both taken once per animation frame. What that costs is the
// floor of drawing a pet in a monitor-sized window.
// The page keeps what the measuring script reads of the companion's pet
// page: `arrivals` (the wall-clock time of each "key-press" at its listener)
// and `releases`; `bareReady` is true once the channel is up.
#include <QApplication>
#include <QFile>
#include <QObject>
#include <QScreen>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <poll.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <cstdio>
#include <string_view>
#include <thread>

#include "bare_drawing.h"

namespace {

constexpr const char* kPage =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>bare input</title></head>"
    "<body><p>bare input view</p></body></html>";

constexpr const char* kPetPage =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>bare input pet</title>"
    "<style>html,body{background:transparent!important;margin:0;height:100%;overflow:hidden}"
    ".pet{position:absolute;right:40px;bottom:60px;width:200px;height:200px;"
    "border-radius:50%;background:#f0a050}"
    ".paw{position:absolute;bottom:-10px;left:80px;width:40px;height:24px;"
    "border-radius:12px;background:#c07030}"
    ".down .paw{bottom:4px}"
    ".count{position:absolute;right:100px;bottom:30px;font:14px sans-serif;background:#fff;padding:1px 6px}"
    "</style></head><body><div class=\"pet\" id=\"pet\"><div class=\"paw\"></div></div>"
    "<div class=\"count\" id=\"count\">0</div></body></html>";

// Drawn once per frame, as the companion's pet page draws its count and paw.
constexpr const char* kPetDrawing = R"js(
window.bareDraw = (() => {
  let count = 0, down = false, pending = false
  const draw = () => {
    pending = false
    document.getElementById('count').textContent = String(count)
    document.getElementById('pet').classList.toggle('down', down)
  }
  const later = () => { if (!pending) { pending = true; requestAnimationFrame(draw) } }
  return { press: () => { down = true; later() }, release: () => { count++; down = false; later() } }
})()
)js";

constexpr const char* kListener = R"js(
window.arrivals = []
window.releases = 0
window.bareReady = false
new QWebChannel(qt.webChannelTransport, (channel) => {
  channel.objects.relay.eventDelivered.connect((name, text) => {
    const key = JSON.parse(text)
    if (name === 'key-press') {
      window.arrivals.push(performance.timeOrigin + performance.now())
      window.bareDraw?.press()
    } else if (name === 'key-release' && typeof key === 'string') {
      window.releases++
      window.bareDraw?.release()
    }
  })
  window.bareReady = true
})
)js";

class Relay : public QObject {
  Q_OBJECT

 signals:
  void eventDelivered(const QString& event, const QString& payload_json);
};

// Reads raw key events from the root window on its own connection and posts
// each, named and as JSON, to the relay on the main thread.
void listen_keys(Relay* relay) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "bare-input: cannot open the display\n");
    return;
  }
  int opcode, event, error;
  if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) {
    std::fprintf(stderr, "bare-input: no XInput\n");
    return;
  }
  int major = 2, minor = 2;
  XIQueryVersion(display, &major, &minor);
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawKeyPress);
  XISetMask(bits, XI_RawKeyRelease);
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
  XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
  XSync(display, False);
  pollfd watched{ConnectionNumber(display), POLLIN, 0};
  for (;;) {
    while (XPending(display) > 0) {
      XEvent next;
      XNextEvent(display, &next);
      XGenericEventCookie* cookie = &next.xcookie;
      if (cookie->type != GenericEvent || cookie->extension != opcode || !XGetEventData(display, cookie))
        continue;
      const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
      const bool press = cookie->evtype == XI_RawKeyPress;
      const KeySym keysym = XkbKeycodeToKeysym(display, static_cast<KeyCode>(raw->detail), 0, 0);
      XFreeEventData(display, cookie);
      const char* name = XKeysymToString(keysym);
      const QString payload = QStringLiteral("\"%1\"").arg(QString::fromLatin1(name ? name : "Unknown"));
      const QString kind = press ? QStringLiteral("key-press") : QStringLiteral("key-release");
      QMetaObject::invokeMethod(
          relay, [relay, kind, payload] { emit relay->eventDelivered(kind, payload); }, Qt::QueuedConnection);
    }
    poll(&watched, 1, -1);
  }
}

QString resource_text(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) qFatal("resource %s is missing", qPrintable(path));
  return QString::fromUtf8(file.readAll());
}

}  // namespace

int main(int argc, char** argv) {
  const bool pet = argc == 2 && std::string_view(argv[1]) == "pet";
  if (argc > 2 || (argc == 2 && !pet)) {
    std::fprintf(stderr, "usage: %s [pet]\n", argv[0]);
    return 2;
  }
  draw_as_the_companion();
  QApplication app(argc, argv);

  QWebEngineView view;
  view.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | (pet ? Qt::WindowStaysOnTopHint : Qt::Widget));
  if (pet) view.setAttribute(Qt::WA_TranslucentBackground);
  auto* page = new QWebEnginePage(QWebEngineProfile::defaultProfile(), &view);
  if (pet) page->setBackgroundColor(Qt::transparent);
  QWebEngineScript script;
  script.setName(QStringLiteral("bare-input"));
  script.setSourceCode(resource_text(QStringLiteral(":/qtwebchannel/qwebchannel.js")) +
                       QString::fromUtf8(pet ? kPetDrawing : "") + QString::fromUtf8(kListener));
  script.setInjectionPoint(QWebEngineScript::DocumentReady);
  script.setWorldId(QWebEngineScript::MainWorld);
  page->scripts().insert(script);
  Relay relay;
  auto* channel = new QWebChannel(page);
  channel->registerObject(QStringLiteral("relay"), &relay);
  page->setWebChannel(channel, QWebEngineScript::MainWorld);
  view.setPage(page);
  if (pet)
    view.setGeometry(QGuiApplication::primaryScreen()->geometry());
  else
    view.resize(300, 200);
  page->setHtml(QString::fromUtf8(pet ? kPetPage : kPage), QUrl(QStringLiteral("https://bare.invalid/")));
  view.show();

  std::thread(listen_keys, &relay).detach();
  std::printf("bare-input-webview%s\n", pet ? " pet" : "");
  std::fflush(stdout);
  return QApplication::exec();
}

#include "bare_input_webview.moc"
