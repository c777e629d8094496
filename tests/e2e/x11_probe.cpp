// Small X11 helpers for the whole-program tests.
//   nolu_x11_probe window NAME X Y WIDTH HEIGHT [above] [desktop] [keys] [cursor=NAME]
//       maps a window and prints "press BUTTON X Y" (root coordinates) for
//       every button press on it, until it is killed; "ready" once mapped.
//       `above`: always on top; `desktop`: the desktop's own window, which
//       "show desktop" leaves shown; `keys`: prints "key KEYCODE TIME" for every
//       key pressed in it and, as a toolkit does, publishes the press's time in
//       _NET_WM_USER_TIME (the window manager's measure of the user working there).
//   nolu_x11_probe activations  prints "activate SOURCE TIME WINDOW" (the window in
//       hex) for every request to the window manager to activate a window
//       (_NET_ACTIVE_WINDOW sent to the root), until it is killed; "ready" once listening
//   nolu_x11_probe top X Y         prints the window a click at root X Y reaches:
//       the client window (with WM_STATE) of the top-level window there, in hex
//   nolu_x11_probe cursor          prints the shown cursor: "WIDTHxHEIGHT HASH"
//   nolu_x11_probe theme NAME      prints the theme's cursor NAME the same way
//   nolu_x11_probe desktop RRGGBB  paints the desktop (the root window) one colour,
//       also for a compositor, which draws the root from its published pixmap
//   nolu_x11_probe reads PID SECONDS ATOM...  prints how many properties named
//       ATOM the X clients of process PID read (GetProperty, XRecord) meanwhile
//   nolu_x11_probe puts PID WINDOW SECONDS  prints "puts N pixels P": the images
//       the X clients of process PID put into WINDOW (PutImage, MIT-SHM
//       ShmPutImage, CopyArea; XRecord) meanwhile, and their pixels in all
//   nolu_x11_probe watch X Y WIDTH HEIGHT SECONDS  reads that area of the screen
//       as often as it can for SECONDS and prints "samples N fewest M": M is the
//       fewest distinct colours one read held (a blink shows as a plain read)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/record.h>
#include <xcb/res.h>

#include <ctime>
#include <set>
#include <vector>

namespace {

std::uint64_t fnv(std::uint64_t hash, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) hash = (hash ^ ((value >> (8 * i)) & 0xff)) * 1099511628211ull;
  return hash;
}

int run_window(Display* display, int argc, char** argv) {
  if (argc < 7) return 2;
  const char* name = argv[2];
  const int x = std::atoi(argv[3]), y = std::atoi(argv[4]);
  const unsigned width = std::atoi(argv[5]), height = std::atoi(argv[6]);
  bool above = false, desktop = false, keys = false;
  const char* cursor = nullptr;
  for (int i = 7; i < argc; ++i) {
    if (std::strcmp(argv[i], "above") == 0) above = true;
    if (std::strcmp(argv[i], "desktop") == 0) desktop = true;
    if (std::strcmp(argv[i], "keys") == 0) keys = true;
    if (std::strncmp(argv[i], "cursor=", 7) == 0) cursor = argv[i] + 7;
  }
  const Window root = DefaultRootWindow(display);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = 0x3366cc;
  attributes.event_mask = ButtonPressMask | StructureNotifyMask | (keys ? KeyPressMask : 0);
  const Window window = XCreateWindow(display, root, x, y, width, height, 0, CopyFromParent, InputOutput,
                                      CopyFromParent, CWBackPixel | CWEventMask, &attributes);
  XStoreName(display, window, name);
  XClassHint hint{const_cast<char*>(name), const_cast<char*>("NoluProbe")};
  XSetClassHint(display, window, &hint);
  XSizeHints size{};
  size.flags = USPosition | PPosition;
  size.x = x;
  size.y = y;
  XSetWMNormalHints(display, window, &size);
  if (above) {
    Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    Atom value = XInternAtom(display, "_NET_WM_STATE_ABOVE", False);
    XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&value), 1);
  }
  if (desktop) {
    Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    Atom value = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    XChangeProperty(display, window, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&value), 1);
  }
  const long pid = getpid();
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
  if (cursor) XDefineCursor(display, window, XcursorLibraryLoadCursor(display, cursor));
  XMapWindow(display, window);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify) {
      std::printf("ready %lu\n", window);
    } else if (event.type == ButtonPress) {
      std::printf("press %u %d %d\n", event.xbutton.button, event.xbutton.x_root, event.xbutton.y_root);
    } else if (event.type == KeyPress) {
      const long time = static_cast<long>(event.xkey.time);
      XChangeProperty(display, window, XInternAtom(display, "_NET_WM_USER_TIME", False), XA_CARDINAL, 32,
                      PropModeReplace, reinterpret_cast<const unsigned char*>(&time), 1);
      std::printf("key %u %lu\n", event.xkey.keycode, static_cast<unsigned long>(event.xkey.time));
    }
    std::fflush(stdout);
  }
}

// Requests sent to the root for the window manager reach every client listening to the root's
// substructure too.
int print_activations(Display* display) {
  const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != ClientMessage || event.xclient.message_type != active) continue;
    std::printf("activate %ld %lu 0x%lx\n", event.xclient.data.l[0],
                static_cast<unsigned long>(event.xclient.data.l[1]) & 0xffffffffu, event.xclient.window);
    std::fflush(stdout);
  }
}

// The window with WM_STATE at or below `window`, depth first; 0 when none.
Window client_of(Display* display, Window window, Atom wm_state) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, wm_state, 0, 0, False, AnyPropertyType, &type, &format, &count,
                         &after, &data) == Success) {
    if (data) XFree(data);
    if (type != None) return window;
  }
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &n)) return 0;
  Window found = 0;
  for (unsigned int i = n; i-- > 0 && !found;) found = client_of(display, children[i], wm_state);
  if (children) XFree(children);
  return found;
}

// The server finds the window at the point as it does for a click: mapped, and within its input shape.
int print_top(Display* display, int x, int y) {
  const Window root = DefaultRootWindow(display);
  int at_x = 0, at_y = 0;
  Window child = 0;
  if (!XTranslateCoordinates(display, root, root, x, y, &at_x, &at_y, &child)) return 1;
  if (child == 0) {
    std::printf("0x%lx\n", root);
    return 0;
  }
  const Window client = client_of(display, child, XInternAtom(display, "WM_STATE", False));
  std::printf("0x%lx\n", client ? client : child);
  return 0;
}

int print_cursor(Display* display) {
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (!image) return 1;
  std::uint64_t hash = 1469598103934665603ull;
  for (int i = 0; i < image->width * image->height; ++i)
    hash = fnv(hash, static_cast<std::uint32_t>(image->pixels[i]));
  std::printf("%dx%d %016llx\n", image->width, image->height, static_cast<unsigned long long>(hash));
  XFree(image);
  return 0;
}

int print_theme(Display* display, const char* name) {
  XcursorImage* image =
      XcursorLibraryLoadImage(name, XcursorGetTheme(display), XcursorGetDefaultSize(display));
  if (!image) return 1;
  std::uint64_t hash = 1469598103934665603ull;
  for (std::uint32_t i = 0; i < image->width * image->height; ++i) hash = fnv(hash, image->pixels[i]);
  std::printf("%ux%u %016llx\n", image->width, image->height, static_cast<unsigned long long>(hash));
  XcursorImageDestroy(image);
  return 0;
}

// The pixmap outlives this client (RetainPermanent): the root keeps showing it.
int paint_desktop(Display* display, const char* hex) {
  const unsigned long rgb = std::strtoul(hex, nullptr, 16);
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  XColor colour{};
  colour.red = static_cast<unsigned short>(((rgb >> 16) & 0xff) * 257);
  colour.green = static_cast<unsigned short>(((rgb >> 8) & 0xff) * 257);
  colour.blue = static_cast<unsigned short>((rgb & 0xff) * 257);
  if (!XAllocColor(display, DefaultColormap(display, screen), &colour)) return 1;
  const Pixmap tile = XCreatePixmap(display, root, 8, 8, DefaultDepth(display, screen));
  GC gc = XCreateGC(display, tile, 0, nullptr);
  XSetForeground(display, gc, colour.pixel);
  XFillRectangle(display, tile, gc, 0, 0, 8, 8);
  XFreeGC(display, gc);
  for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"})
    XChangeProperty(display, root, XInternAtom(display, name, False), XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&tile), 1);
  XSetWindowBackgroundPixmap(display, root, tile);
  XClearWindow(display, root);
  XSetCloseDownMode(display, RetainPermanent);
  XCloseDisplay(display);
  return 0;
}

// The resource bases of the clients that process `pid` has open (X-Resource).
std::set<unsigned long> clients_of(Display* display, unsigned long pid) {
  xcb_connection_t* connection = XGetXCBConnection(display);
  xcb_res_client_id_spec_t spec{0, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
  xcb_res_query_client_ids_reply_t* reply =
      xcb_res_query_client_ids_reply(connection, xcb_res_query_client_ids(connection, 1, &spec), nullptr);
  std::set<unsigned long> bases;
  if (!reply) return bases;
  for (auto it = xcb_res_query_client_ids_ids_iterator(reply); it.rem > 0;
       xcb_res_client_id_value_next(&it)) {
    if (it.data->length >= 4 && *xcb_res_client_id_value_value(it.data) == pid)
      bases.insert(it.data->spec.client);
  }
  std::free(reply);
  return bases;
}

// Hands every request of RANGES any client makes over SECONDS to PROC (through the second
// connection DATA, which XRecord keeps busy meanwhile); false when recording is refused.
bool record_requests(Display* control, Display* data, XRecordRange** ranges, int count, double seconds,
                     XRecordInterceptProc proc, XPointer closure) {
  XRecordClientSpec all = XRecordAllClients;
  XRecordContext context = XRecordCreateContext(control, XRecordFromClientTime, &all, 1, ranges, count);
  XSync(control, False);
  if (!context || !XRecordEnableContextAsync(data, context, proc, closure)) return false;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const double end = now.tv_sec + now.tv_nsec / 1e9 + seconds;
  for (;;) {
    XRecordProcessReplies(data);
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (now.tv_sec + now.tv_nsec / 1e9 >= end) break;
    timespec pause{0, 2000000};
    nanosleep(&pause, nullptr);
  }
  XRecordDisableContext(control, context);
  XSync(control, False);
  XRecordProcessReplies(data);
  return true;
}

std::uint32_t word_at(const unsigned char* data, int at) {
  std::uint32_t value = 0;
  std::memcpy(&value, data + at, 4);
  return value;
}
std::uint16_t half_at(const unsigned char* data, int at) {
  std::uint16_t value = 0;
  std::memcpy(&value, data + at, 2);
  return value;
}

// The second connection a recording reads on, with the X clients of process PID put in `clients`;
// none (said why) when the server cannot record or the process has no client.
Display* open_recording(Display* control, const char* pid, std::set<unsigned long>& clients) {
  Display* data = XOpenDisplay(nullptr);
  int major = 0, minor = 0;
  if (!data || !XRecordQueryVersion(control, &major, &minor)) return nullptr;
  clients = clients_of(control, std::strtoul(pid, nullptr, 10));
  if (clients.empty()) {
    std::fprintf(stderr, "no X client of process %s\n", pid);
    return nullptr;
  }
  return data;
}

constexpr unsigned char kGetPropertyOpcode = 20;

struct ReadCount {
  std::set<unsigned long> clients;
  std::vector<Atom> atoms;
  long reads = 0;
};

void count_read(XPointer closure, XRecordInterceptData* data) {
  auto* count = reinterpret_cast<ReadCount*>(closure);
  // data_len counts 4-byte units; a GetProperty request is 24 bytes.
  if (data->category == XRecordFromClient && data->data_len >= 6 && data->data[0] == kGetPropertyOpcode &&
      count->clients.count(data->id_base)) {
    const std::uint32_t property = word_at(data->data, 8);
    for (Atom atom : count->atoms) count->reads += atom == property;
  }
  XRecordFreeData(data);
}

int count_reads(Display* control, int argc, char** argv) {
  if (argc < 5) return 2;
  ReadCount count;
  Display* data = open_recording(control, argv[2], count.clients);
  if (!data) return 1;
  for (int i = 4; i < argc; ++i) count.atoms.push_back(XInternAtom(control, argv[i], False));
  XRecordRange* range = XRecordAllocRange();
  range->core_requests.first = kGetPropertyOpcode;
  range->core_requests.last = kGetPropertyOpcode;
  if (!record_requests(control, data, &range, 1, std::atof(argv[3]), count_read,
                       reinterpret_cast<XPointer>(&count)))
    return 1;
  std::printf("%ld\n", count.reads);
  return 0;
}

constexpr unsigned char kCopyAreaOpcode = 62;
constexpr unsigned char kPutImageOpcode = 72;
constexpr unsigned char kShmPutImageMinor = 3;

struct PutCount {
  std::set<unsigned long> clients;
  std::uint32_t window = 0;
  int shm_major = -1;
  long puts = 0;
  long long pixels = 0;
};

void count_put(XPointer closure, XRecordInterceptData* data) {
  auto* count = reinterpret_cast<PutCount*>(closure);
  if (data->category == XRecordFromClient && data->data_len >= 7 && count->clients.count(data->id_base)) {
    const unsigned char* request = data->data;
    long long pixels = -1;
    if (request[0] == kPutImageOpcode && word_at(request, 4) == count->window) {
      pixels = 1ll * half_at(request, 12) * half_at(request, 14);
    } else if (request[0] == kCopyAreaOpcode && word_at(request, 8) == count->window) {
      pixels = 1ll * half_at(request, 24) * half_at(request, 26);
    } else if (count->shm_major >= 0 && request[0] == count->shm_major && request[1] == kShmPutImageMinor &&
               word_at(request, 4) == count->window) {
      pixels = 1ll * half_at(request, 20) * half_at(request, 22);
    }
    if (pixels >= 0) {
      count->puts += 1;
      count->pixels += pixels;
    }
  }
  XRecordFreeData(data);
}

int count_puts(Display* control, int argc, char** argv) {
  if (argc < 5) return 2;
  PutCount count;
  Display* data = open_recording(control, argv[2], count.clients);
  if (!data) return 1;
  count.window = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 0));
  int event = 0, error = 0;
  if (!XQueryExtension(control, "MIT-SHM", &count.shm_major, &event, &error)) count.shm_major = -1;
  XRecordRange* ranges[2] = {XRecordAllocRange(), XRecordAllocRange()};
  ranges[0]->core_requests.first = kCopyAreaOpcode;
  ranges[0]->core_requests.last = kPutImageOpcode;
  int used = 1;
  if (count.shm_major >= 0) {
    ranges[1]->ext_requests.ext_major.first = ranges[1]->ext_requests.ext_major.last =
        static_cast<unsigned char>(count.shm_major);
    ranges[1]->ext_requests.ext_minor.first = ranges[1]->ext_requests.ext_minor.last = kShmPutImageMinor;
    used = 2;
  }
  if (!record_requests(control, data, ranges, used, std::atof(argv[4]), count_put,
                       reinterpret_cast<XPointer>(&count)))
    return 1;
  std::printf("puts %ld pixels %lld\n", count.puts, count.pixels);
  return 0;
}

int watch_area(Display* display, int argc, char** argv) {
  if (argc < 7) return 2;
  const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
  const unsigned width = std::strtoul(argv[4], nullptr, 10), height = std::strtoul(argv[5], nullptr, 10);
  if (width == 0 || height == 0) return 2;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const double end = now.tv_sec + now.tv_nsec / 1e9 + std::atof(argv[6]);
  long samples = 0;
  std::size_t fewest = SIZE_MAX;
  const Window root = DefaultRootWindow(display);
  for (;;) {
    XImage* image = XGetImage(display, root, x, y, width, height, AllPlanes, ZPixmap);
    if (!image) return 1;
    std::set<unsigned long> colours;
    for (unsigned row = 0; row < height; row += 2)
      for (unsigned column = 0; column < width; column += 2) colours.insert(XGetPixel(image, column, row));
    XDestroyImage(image);
    ++samples;
    fewest = std::min(fewest, colours.size());
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (now.tv_sec + now.tv_nsec / 1e9 >= end) break;
  }
  std::printf("samples %ld fewest %zu\n", samples, fewest);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  const std::string command = argv[1];
  if (command == "window") return run_window(display, argc, argv);
  if (command == "cursor") return print_cursor(display);
  if (command == "activations") return print_activations(display);
  if (command == "top" && argc > 3) return print_top(display, std::atoi(argv[2]), std::atoi(argv[3]));
  if (command == "theme" && argc > 2) return print_theme(display, argv[2]);
  if (command == "desktop" && argc > 2) return paint_desktop(display, argv[2]);
  if (command == "reads") return count_reads(display, argc, argv);
  if (command == "watch") return watch_area(display, argc, argv);
  if (command == "puts") return count_puts(display, argc, argv);
  return 2;
}
