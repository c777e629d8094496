#include "platform/x11/x11_system_cursors.h"

#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#undef Status

#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_xlib_display.h"

namespace nolu::platform {

namespace {

// Each replaced cursor with the names programs load it by.
constexpr std::array<std::string_view, 16> kReplacedNames = {
    "left_ptr", "default", "arrow",   "top_left_arrow", "xterm", "text", "ibeam",    "hand2",
    "hand1",    "hand",    "pointer", "pointing_hand",  "fleur", "move", "size_all", "all-scroll"};

constexpr const char* source_name(CursorLook shape) {
  return shape == CursorLook::hand ? "hand2" : "left_ptr";
}

class X11SystemCursors : public SystemCursors {
 public:
  explicit X11SystemCursors(Display* display) : display_(display) {}
  ~X11SystemCursors() override {
    free_copies();
    close_x11_display(display_);
  }

  bool replace(CursorLook shape) override {
    // A copy per name: a cursor has one name, and replacing by the hand itself
    // would rename every use of the arrow "hand2", which a restore by name
    // could then no longer find.
    std::vector<std::pair<std::string_view, Cursor>> copies;
    for (std::string_view name : kReplacedNames) {
      Cursor copy = XcursorLibraryLoadCursor(display_, source_name(shape));
      if (copy == None) continue;
      XFixesSetCursorName(display_, copy, std::string(name).c_str());
      copies.emplace_back(name, copy);
    }
    if (copies.empty()) return false;
    free_copies();
    copies_ = std::move(copies);
    reassert(shape);
    return true;
  }

  void reassert(CursorLook) override {
    for (const auto& [name, copy] : copies_)
      XFixesChangeCursorByName(display_, copy, std::string(name).c_str());
    XFlush(display_);
  }

  void restore() override {
    for (std::string_view name : kReplacedNames) {
      const std::string n(name);
      Cursor themed = XcursorLibraryLoadCursor(display_, n.c_str());
      if (themed == None) continue;
      XFixesSetCursorName(display_, themed, n.c_str());
      XFixesChangeCursorByName(display_, themed, n.c_str());
      XFreeCursor(display_, themed);
    }
    free_copies();
    XFlush(display_);
  }

 private:
  // The server keeps a freed cursor as long as some window still shows it.
  void free_copies() {
    for (const auto& [name, copy] : copies_) XFreeCursor(display_, copy);
    copies_.clear();
  }

  Display* display_;
  std::vector<std::pair<std::string_view, Cursor>> copies_;
};

}  // namespace

Result<std::unique_ptr<SystemCursors>> open_x11_system_cursors(std::string display_name) {
  Display* display = open_x11_display(display_name);
  if (!display) return fail(missing_display_error(display_name));
  int event_base, error_base;
  if (!XFixesQueryExtension(display, &event_base, &error_base)) {
    close_x11_display(display);
    return fail("MissingExtension(\"XFIXES\")");
  }
  int major = 2, minor = 0;
  XFixesQueryVersion(display, &major, &minor);
  if (major < 2) {
    close_x11_display(display);
    return fail("UnsupportedVersion(\"XFIXES " + std::to_string(major) + "." + std::to_string(minor) + "\")");
  }
  return std::unique_ptr<SystemCursors>(std::make_unique<X11SystemCursors>(display));
}

}  // namespace nolu::platform
