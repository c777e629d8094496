// Counts the X requests of the client that owns a window (XRecord) for a
// while; a host tool of measure_passthrough.sh, built by it.
//   x_request_counter WINDOW_ID SECONDS     prints the count
#include <X11/Xlib.h>
#include <X11/extensions/record.h>

#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {

long requests = 0;

void count(XPointer, XRecordInterceptData* data) {
  if (data->category == XRecordFromClient) ++requests;
  XRecordFreeData(data);
}

double seconds_now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s WINDOW_ID SECONDS\n", argv[0]);
    return 2;
  }
  Display* control = XOpenDisplay(nullptr);
  Display* data = XOpenDisplay(nullptr);
  int major = 0, minor = 0;
  if (!control || !data || !XRecordQueryVersion(control, &major, &minor)) {
    std::fprintf(stderr, "no display or no RECORD extension\n");
    return 1;
  }
  XRecordClientSpec client = std::strtoul(argv[1], nullptr, 0);
  XRecordRange* range = XRecordAllocRange();
  // Extension requests need their own range: the server asserts on them when
  // the core range alone reaches past 127.
  range->core_requests.first = 1;
  range->core_requests.last = 127;
  range->ext_requests.ext_major.first = 128;
  range->ext_requests.ext_major.last = 255;
  range->ext_requests.ext_minor.first = 0;
  range->ext_requests.ext_minor.last = 0xffff;
  XRecordContext context = XRecordCreateContext(control, 0, &client, 1, &range, 1);
  XSync(control, False);
  if (!context || !XRecordEnableContextAsync(data, context, count, nullptr)) {
    std::fprintf(stderr, "cannot record the client\n");
    return 1;
  }
  const double end = seconds_now() + std::atof(argv[2]);
  while (seconds_now() < end) {
    XRecordProcessReplies(data);
    timespec pause{0, 2000000};
    nanosleep(&pause, nullptr);
  }
  XRecordDisableContext(control, context);
  XSync(control, False);
  XRecordProcessReplies(data);
  std::printf("%ld\n", requests);
  return 0;
}
