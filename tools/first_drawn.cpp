// Waits for a window to draw a figure: prints the wall-clock time (ms since
// the epoch) at which the first shown client window of that name is see-through
// for at least half and holds a figure of at least 16000 pixels at least half
// opaque in another colour than the desktop's, read from its own pixels every
// 10 ms (shared-memory reads, every 4th pixel of every 4th row). Until its
// page draws, a new window holds the desktop below it, then what its program
// fills it with (opaque where it grew), then nothing. A host tool of
// measure_first_paint.sh.
//   first_drawn NAME SECONDS     exit 1 when nothing was drawn in time
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

double now(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

std::string name_of(Display* display, Window w) {
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  std::string name;
  if (XGetWindowProperty(display, w, XInternAtom(display, "_NET_WM_NAME", False), 0, 256, False, utf8, &type,
                         &format, &count, &left, &data) == Success && data) {
    name.assign(reinterpret_cast<char*>(data), count);
  }
  if (data) XFree(data);
  return name;
}

// The first shown client window of that name and its attributes.
Window find(Display* display, const std::string& wanted, XWindowAttributes& attributes) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  Window found = 0;
  if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_CLIENT_LIST", False), 0,
                         4096, False, XA_WINDOW, &type, &format, &count, &left, &data) == Success && data) {
    const auto* clients = reinterpret_cast<const Window*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) {
      if (name_of(display, clients[i]) != wanted) continue;
      if (XGetWindowAttributes(display, clients[i], &attributes) && attributes.map_state == IsViewable)
        found = clients[i];
    }
  }
  if (data) XFree(data);
  return found;
}

constexpr long kFigureSamples = 1000;  // of every 16th pixel: 16000 pixels

int ignore_errors(Display*, XErrorEvent*) { return 0; }  // a window may go while it is read

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s NAME SECONDS\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display || !XShmQueryExtension(display)) {
    std::fprintf(stderr, "no display or no MIT-SHM\n");
    return 1;
  }
  XSetErrorHandler(ignore_errors);
  const double end = now(CLOCK_MONOTONIC) + std::atof(argv[2]);
  // The desktop's colour where no window covers it (the corner, before the program starts).
  XImage* corner = XGetImage(display, DefaultRootWindow(display), 0, 0, 1, 1, AllPlanes, ZPixmap);
  const std::uint32_t desktop = corner ? (XGetPixel(corner, 0, 0) & 0xffffff) | 0xff000000 : 0;
  if (corner) XDestroyImage(corner);
  XImage* image = nullptr;
  XShmSegmentInfo shm{};
  while (now(CLOCK_MONOTONIC) < end) {
    XWindowAttributes attributes{};
    const Window w = find(display, argv[1], attributes);
    if (w && attributes.depth == 32) {
      if (!image || image->width != attributes.width || image->height != attributes.height) {
        if (image) XShmDetach(display, &shm), XDestroyImage(image), shmdt(shm.shmaddr);
        image = XShmCreateImage(display, attributes.visual, 32, ZPixmap, nullptr, &shm, attributes.width,
                                attributes.height);
        shm.shmid = shmget(IPC_PRIVATE, image->bytes_per_line * image->height, IPC_CREAT | 0600);
        shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
        shm.readOnly = False;
        XShmAttach(display, &shm);
        shmctl(shm.shmid, IPC_RMID, nullptr);
      }
      if (XShmGetImage(display, w, image, 0, 0, AllPlanes)) {
        long opaque = 0, clear = 0, samples = 0;
        for (int y = 0; y < image->height; y += 4) {
          const auto* row = reinterpret_cast<const std::uint32_t*>(image->data + y * image->bytes_per_line);
          for (int x = 0; x < image->width; x += 4, ++samples) {
            if ((row[x] >> 24) < 0x80) clear += 1;
            else if (row[x] != desktop) opaque += 1;
          }
        }
        if (2 * clear >= samples && opaque >= kFigureSamples) {
          std::printf("%.0f\n", now(CLOCK_REALTIME) * 1000);
          return 0;
        }
      }
    }
    timespec pause{0, 10000000};
    nanosleep(&pause, nullptr);
  }
  return 1;
}
