#include "lib/windows/window_event_routing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nolu {
namespace {

using enum WindowAction;
using Kind = WindowEventKind;

struct RouteCase {
  const char* label;
  Kind kind;
  bool maintenance;
  std::vector<WindowAction> steps;
};

class WindowEventRouting : public testing::TestWithParam<RouteCase> {};

TEST_P(WindowEventRouting, gives_the_steps_in_order) {
  const RouteCase& c = GetParam();
  EXPECT_EQ(route_window_event(c.label, c.kind, c.maintenance), c.steps);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowEventRouting,
    testing::Values(
        // The pet window is never closed: the pages are asked to quit.
        RouteCase{"main", Kind::close_requested, false, {prevent_close, emit_tray_quit}},
        RouteCase{"main", Kind::close_requested, true, {prevent_close, emit_tray_quit}},
        RouteCase{"main",
                  Kind::focus_gained,
                  false,
                  {unminimize_if_minimized, clear_panel_always_on_top_if_open, main_focus_hand_back}},
        RouteCase{"main", Kind::focus_lost, false, {unminimize_if_minimized}},
        RouteCase{"main", Kind::scale_factor_changed, false, {apply_webview_scale}},
        RouteCase{"main", Kind::destroyed, false, {}},
        // A page that went away cannot finish a monitor switch it started.
        RouteCase{
            "main", Kind::page_load_started, false, {finish_monitor_switch_if_pending, release_main_pointer}},
        RouteCase{"main",
                  Kind::render_process_ended,
                  false,
                  {finish_monitor_switch_if_pending, release_main_pointer}},
        // The panel resumes the hotkeys whenever it goes away, also when it only loses the focus.
        RouteCase{
            "panel", Kind::close_requested, false, {resume_hotkeys, prevent_close, close_panel_and_notify}},
        RouteCase{"panel", Kind::destroyed, false, {resume_hotkeys}},
        RouteCase{"panel", Kind::focus_lost, false, {resume_hotkeys, unminimize_if_minimized}},
        RouteCase{"panel", Kind::focus_gained, false, {unminimize_if_minimized}},
        RouteCase{"panel", Kind::page_load_started, false, {}},
        // Auxiliary windows are hidden, never closed.
        RouteCase{
            "login", Kind::close_requested, false, {prevent_close, hide_aux_window, emit_login_modal_closed}},
        RouteCase{"about", Kind::close_requested, false, {prevent_close, hide_aux_window}},
        RouteCase{"oss-notice", Kind::close_requested, false, {prevent_close, hide_aux_window}},
        RouteCase{"toast", Kind::close_requested, false, {prevent_close, hide_toast_overlay}},
        // The update window ends the program only while a maintenance notice is shown.
        RouteCase{"update", Kind::close_requested, true, {prevent_close, exit_maintenance_app}},
        RouteCase{"update", Kind::close_requested, false, {prevent_close, show_and_focus_update}},
        RouteCase{"update", Kind::scale_factor_changed, true, {apply_webview_scale}},
        // Windows the companion does not own close; labels match exactly.
        RouteCase{"test-hidden-1", Kind::close_requested, false, {}},
        RouteCase{"Main", Kind::close_requested, false, {}},
        RouteCase{"about ", Kind::close_requested, false, {}},
        RouteCase{"test-hidden-1", Kind::focus_gained, false, {unminimize_if_minimized}}));

}  // namespace
}  // namespace nolu
