// The X11 backends' one way to their display: what each says when it is not
// there or lacks the screen it names, and what it opens (those two on a real
// X server; skipped without one).
#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/x11/x11_active_window_source.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_desktop_source.h"
#include "platform/x11/x11_desktop_windows_source.h"
#include "platform/x11/x11_monitor_edids.h"
#include "platform/x11/x11_system_cursors.h"

namespace nolu::platform {
namespace {

struct Opener {
  const char* name;
  std::function<std::string(const std::string& display)> error_of;  // empty: it opened
};

template <typename Opened>
std::string error_text(const Opened& opened) {
  return opened ? std::string() : opened.error();
}

const Opener kOpeners[] = {
    {"active window", [](const std::string& d) { return error_text(open_x11_active_window_source(d)); }},
    {"desktop", [](const std::string& d) { return error_text(open_x11_desktop_source(d)); }},
    {"desktop windows", [](const std::string& d) { return error_text(open_x11_desktop_windows_source(d)); }},
    {"system cursors", [](const std::string& d) { return error_text(open_x11_system_cursors(d)); }},
};

TEST(X11Connection, every_source_names_the_display_it_cannot_reach) {
  for (const Opener& opener : kOpeners)
    EXPECT_EQ(opener.error_of(":987654"), "MissingDisplay(\":987654\")") << opener.name;
  EXPECT_FALSE(read_x11_monitor_edids(":987654"));
}

// The display of the test desktop with a screen number it does not have.
std::string display_with_missing_screen() {
  std::string display = std::getenv("DISPLAY");
  const auto colon = display.rfind(':');
  if (const auto dot = display.find('.', colon); dot != std::string::npos) display.erase(dot);
  return display + ".7";
}

TEST(X11Connection, every_source_names_the_display_whose_screen_is_missing) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY";
  const std::string display = display_with_missing_screen();
  for (const Opener& opener : kOpeners)
    EXPECT_EQ(opener.error_of(display), "MissingDisplay(\"" + display + "\")") << opener.name;
  EXPECT_FALSE(read_x11_monitor_edids(display));
}

TEST(X11Connection, opens_the_display_with_its_screen) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY";
  auto opened = open_x11_connection({});
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(xcb_connection_has_error(opened.value().get()), 0);
  ASSERT_NE(opened.value().screen(), nullptr);
  EXPECT_NE(opened.value().screen()->root, static_cast<xcb_window_t>(XCB_NONE));
  for (const Opener& opener : kOpeners) EXPECT_EQ(opener.error_of({}), "") << opener.name;
}

}  // namespace
}  // namespace nolu::platform
