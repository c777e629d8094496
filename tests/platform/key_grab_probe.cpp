// Another X client for the whole-program tests: grabs one key combination on
// the root window, the way any other program would.
//   nolu_key_grab_probe try KEYSYM [MODIFIERS]   prints "held" (exit 0) or "occupied" (exit 1)
//   nolu_key_grab_probe hold KEYSYM [MODIFIERS]  the same, then keeps the grab until stdin closes
// MODIFIERS: "+"-joined ctrl, alt, shift, win.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

int main(int argc, char** argv) {
  if (argc < 3 || (std::strcmp(argv[1], "try") != 0 && std::strcmp(argv[1], "hold") != 0)) {
    std::fprintf(stderr, "usage: %s try|hold KEYSYM [MODIFIERS]\n", argv[0]);
    return 2;
  }
  unsigned modifiers = 0;
  const std::string names = argc > 3 ? argv[3] : "";
  if (names.find("ctrl") != std::string::npos) modifiers |= ControlMask;
  if (names.find("alt") != std::string::npos) modifiers |= Mod1Mask;
  if (names.find("shift") != std::string::npos) modifiers |= ShiftMask;
  if (names.find("win") != std::string::npos) modifiers |= Mod4Mask;
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "cannot open the display\n");
    return 2;
  }
  const KeyCode key = XKeysymToKeycode(display, XStringToKeysym(argv[2]));
  xcb_connection_t* connection = XGetXCBConnection(display);
  auto cookie = xcb_grab_key_checked(connection, 0, static_cast<xcb_window_t>(DefaultRootWindow(display)),
                                     static_cast<std::uint16_t>(modifiers), key, XCB_GRAB_MODE_ASYNC,
                                     XCB_GRAB_MODE_ASYNC);
  xcb_generic_error_t* error = xcb_request_check(connection, cookie);
  const bool held = key != 0 && error == nullptr;
  std::free(error);
  std::printf("%s\n", held ? "held" : "occupied");
  std::fflush(stdout);
  if (held && std::strcmp(argv[1], "hold") == 0) {
    char buffer[64];
    while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
    }
  }
  XCloseDisplay(display);
  return held ? 0 : 1;
}
