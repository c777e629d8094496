#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "lib/windows/desk.h"

namespace nolu::testing_support {

/// One window of the fake desk: frameless, so its frame is its inner rectangle.
struct FakeWindow {
  framework::WindowConfig config;
  framework::PhysicalRect frame;
  framework::PhysicalSize min_size;
  std::uint64_t id = 0;
  bool visible = false;
  bool minimized = false;
  bool always_on_top = false;
  bool shadow = true;
  bool focusable = true;
  bool skip_taskbar = false;
  bool resizable = true;
  bool ignore_cursor = false;
  std::optional<framework::PhysicalRect> content_frame;
  bool page_folded = false;
};

/// A scripted desk: monitors and windows are plain fields, every window
/// operation is written to `calls` ("label.operation arguments"), and any
/// operation fails with the text in `failures` under its "label.operation".
class FakeDesk : public Desk {
 public:
  /// One 1920 x 1080 monitor at scale 1, its bottom 40 px reserved, and the pet window over it.
  static FakeDesk with_pet_window() {
    FakeDesk desk;
    desk.monitor_list = {monitor("LEFT", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0, true)};
    desk.add_window("main", {0, 0, 1920, 1080}, true);
    return desk;
  }

  static framework::Monitor monitor(std::string name, framework::PhysicalRect rect,
                                    framework::PhysicalRect work, double scale, bool primary = false) {
    return {std::move(name), rect, work, scale, primary};
  }

  FakeWindow& add_window(const std::string& label, framework::PhysicalRect frame, bool visible = false) {
    FakeWindow& window = windows[label];
    window.config.label = label;
    window.frame = frame;
    window.visible = visible;
    window.id = next_id++;
    return window;
  }

  // ---- Desk
  std::vector<framework::Monitor> monitors() override {
    ++monitor_reads;
    return monitor_list;
  }
  bool has_window(const std::string& label) override { return windows.count(label) > 0; }
  std::vector<std::string> window_labels() override {
    std::vector<std::string> labels;
    for (const auto& [label, window] : windows) labels.push_back(label);
    return labels;
  }
  Status create_window(const framework::WindowConfig& config) override {
    if (Status refused = check(config.label, "create"); !refused) return refused;
    if (has_window(config.label))
      return fail("a window with the label \"" + config.label + "\" already exists");
    double scale = config.placement_scale.value_or(1.0);
    framework::PhysicalPoint at{};
    if (config.x && config.y) {
      at = config.placement_scale ? framework::PhysicalPoint{framework::to_physical(*config.x, scale),
                                                             framework::to_physical(*config.y, scale)}
                                  : framework::logical_point_to_physical(monitor_list, *config.x, *config.y);
    }
    FakeWindow& window = add_window(config.label,
                                    {at.x, at.y, framework::to_physical(config.width, scale),
                                     framework::to_physical(config.height, scale)},
                                    config.visible);
    window.config = config;
    window.always_on_top = config.always_on_top;
    window.skip_taskbar = config.skip_taskbar;
    window.resizable = config.resizable;
    window.focusable = config.focusable;
    window.shadow = config.shadow;
    window.min_size = {framework::to_physical(config.min_width.value_or(0), scale),
                       framework::to_physical(config.min_height.value_or(0), scale)};
    return ok_status();
  }
  Status init_webview_scale(const std::string& label) override {
    return act(label, "init_webview_scale", "");
  }

  Result<framework::PhysicalRect> outer_rect(const std::string& label) override {
    if (Status refused = read(label, "outer_rect"); !refused) return Error{refused.error()};
    return windows.at(label).frame;
  }
  Result<framework::PhysicalSize> inner_size(const std::string& label) override {
    if (Status refused = read(label, "inner_size"); !refused) return Error{refused.error()};
    return framework::PhysicalSize{windows.at(label).frame.width, windows.at(label).frame.height};
  }
  Result<std::uint64_t> native_id(const std::string& label) override {
    if (Status refused = read(label, "native_id"); !refused) return Error{refused.error()};
    return windows.at(label).id;
  }
  Result<bool> is_visible(const std::string& label) override {
    if (Status refused = read(label, "is_visible"); !refused) return Error{refused.error()};
    return windows.at(label).visible;
  }
  Result<bool> is_minimized(const std::string& label) override {
    if (Status refused = read(label, "is_minimized"); !refused) return Error{refused.error()};
    return windows.at(label).minimized;
  }

  Status set_position(const std::string& label, framework::PhysicalPoint p) override {
    return act(label, "set_position", std::to_string(p.x) + "," + std::to_string(p.y), [p](FakeWindow& w) {
      w.frame.x = p.x;
      w.frame.y = p.y;
    });
  }
  Status set_size(const std::string& label, framework::PhysicalSize s) override {
    return act(label, "set_size", std::to_string(s.width) + "x" + std::to_string(s.height),
               [s](FakeWindow& w) {
                 // As the window system does: a resizable window keeps its minimum.
                 w.frame.width = w.resizable ? std::max(s.width, w.min_size.width) : s.width;
                 w.frame.height = w.resizable ? std::max(s.height, w.min_size.height) : s.height;
               });
  }
  Status set_content_frame(const std::string& label, std::optional<framework::PhysicalRect> f) override {
    const std::string shown = f ? std::to_string(f->x) + "," + std::to_string(f->y) + " " +
                                      std::to_string(f->width) + "x" + std::to_string(f->height)
                                : "whole";
    return act(label, "set_content_frame", shown, [f](FakeWindow& w) { w.content_frame = f; });
  }
  Status set_page_folded(const std::string& label, bool folded) override {
    return toggle(label, "set_page_folded", folded, &FakeWindow::page_folded);
  }
  Status set_min_size(const std::string& label, framework::PhysicalSize s) override {
    return act(label, "set_min_size", std::to_string(s.width) + "x" + std::to_string(s.height),
               [s](FakeWindow& w) { w.min_size = s; });
  }
  Status set_always_on_top(const std::string& label, bool on) override {
    return toggle(label, "set_always_on_top", on, &FakeWindow::always_on_top);
  }
  Status set_shadow(const std::string& label, bool on) override {
    return toggle(label, "set_shadow", on, &FakeWindow::shadow);
  }
  Status set_focusable(const std::string& label, bool on) override {
    return toggle(label, "set_focusable", on, &FakeWindow::focusable);
  }
  Status set_skip_taskbar(const std::string& label, bool on) override {
    return toggle(label, "set_skip_taskbar", on, &FakeWindow::skip_taskbar);
  }
  Status set_resizable(const std::string& label, bool on) override {
    return toggle(label, "set_resizable", on, &FakeWindow::resizable);
  }
  Status set_ignore_cursor_events(const std::string& label, bool on) override {
    return toggle(label, "set_ignore_cursor_events", on, &FakeWindow::ignore_cursor);
  }
  Status show(const std::string& label) override {
    return toggle(label, "show", true, &FakeWindow::visible, false);
  }
  Status hide(const std::string& label) override {
    return toggle(label, "hide", false, &FakeWindow::visible, false);
  }
  Status set_focus(const std::string& label) override { return act(label, "set_focus", ""); }
  Status set_focus_for_user(const std::string& label) override {
    return act(label, "set_focus_for_user", "");
  }
  Status unminimize(const std::string& label) override {
    return act(label, "unminimize", "", [](FakeWindow& w) { w.minimized = false; });
  }
  Status raise(const std::string& label) override { return act(label, "raise", ""); }
  Status repaint(const std::string& label) override { return act(label, "repaint", ""); }

  Status emit_event(const std::string& event, const nlohmann::ordered_json& payload) override {
    events.emplace_back(event, payload);
    return ok_status();
  }

  platform::ForegroundFacts foreground() override { return facts; }
  AutoHideTaskbars auto_hide_taskbars() override { return taskbars; }
  std::uint64_t active_window() override { return active; }
  platform::WindowPresence window_presence(std::uint64_t window) override {
    auto found = presences.find(window);
    return found == presences.end() ? platform::WindowPresence{} : found->second;
  }
  bool request_activation(std::uint64_t window) override {
    activation_requests.push_back(window);
    if (activation_accepted) active = window;
    return activation_accepted;
  }
  std::uint32_t own_pid() override { return pid; }

  bool maintenance_active() override { return maintenance; }
  bool force_update_locked() override { return update_locked; }
  void apply_main_passthrough() override { calls.push_back("apply_main_passthrough"); }
  void suspend_native_input_overlay(bool suspend) override {
    calls.push_back(std::string("suspend_native_input_overlay ") + (suspend ? "true" : "false"));
    overlay_suspended = suspend;
  }
  void resume_hotkeys() override { calls.push_back("resume_hotkeys"); }
  void run_async(std::function<void()> task) override { tasks.push_back(std::move(task)); }
  void report_problem(const std::string& line) override { problems.push_back(line); }
  void write_log(LogLevel level, const std::string& target, const std::string& message) override {
    logged.push_back({level, target, message});
  }

  // ---- helpers for tests
  std::size_t run_tasks() {
    std::size_t ran = 0;
    while (!tasks.empty()) {
      auto task = std::move(tasks.front());
      tasks.pop_front();
      task();
      ++ran;
    }
    return ran;
  }
  /// The calls on one window, without its label.
  std::vector<std::string> calls_on(const std::string& label) const {
    std::vector<std::string> found;
    const std::string prefix = label + ".";
    for (const std::string& call : calls)
      if (call.rfind(prefix, 0) == 0) found.push_back(call.substr(prefix.size()));
    return found;
  }
  bool called(const std::string& call) const { return std::count(calls.begin(), calls.end(), call) > 0; }
  std::vector<std::string> event_names() const {
    std::vector<std::string> names;
    for (const auto& [name, payload] : events) names.push_back(name);
    return names;
  }

  struct Logged {
    LogLevel level;
    std::string target;
    std::string message;
  };

  std::vector<framework::Monitor> monitor_list;
  std::map<std::string, FakeWindow> windows;
  std::vector<std::string> calls;
  std::map<std::string, std::string> failures;  // "label.operation" -> error text
  std::vector<std::pair<std::string, nlohmann::json>> events;
  platform::ForegroundFacts facts;
  AutoHideTaskbars taskbars;
  std::uint64_t active = 0;
  std::map<std::uint64_t, platform::WindowPresence> presences;
  std::vector<std::uint64_t> activation_requests;
  bool activation_accepted = true;
  std::uint32_t pid = 4242;
  bool maintenance = false;
  bool update_locked = false;
  bool overlay_suspended = false;
  std::deque<std::function<void()>> tasks;
  std::vector<std::string> problems;
  std::vector<Logged> logged;
  int monitor_reads = 0;
  std::uint64_t next_id = 0x4000001;

 private:
  Status missing(const std::string& label) { return fail("window " + label + " not found"); }
  // A read of a window: its scripted failure, or the window missing.
  Status read(const std::string& label, const std::string& operation) {
    if (Status refused = check(label, operation); !refused) return refused;
    if (!has_window(label)) return missing(label);
    return ok_status();
  }
  Status check(const std::string& label, const std::string& operation) {
    auto found = failures.find(label + "." + operation);
    if (found != failures.end()) return fail(found->second);
    return ok_status();
  }
  Status act(const std::string& label, const std::string& operation, const std::string& arguments,
             const std::function<void(FakeWindow&)>& change = {}) {
    calls.push_back(label + "." + operation + (arguments.empty() ? "" : " " + arguments));
    if (Status refused = read(label, operation); !refused) return refused;
    if (change) change(windows.at(label));
    return ok_status();
  }
  Status toggle(const std::string& label, const std::string& operation, bool on, bool FakeWindow::*field,
                bool say_value = true) {
    return act(label, operation, say_value ? (on ? "true" : "false") : "",
               [on, field](FakeWindow& w) { w.*field = on; });
  }
};

}  // namespace nolu::testing_support
