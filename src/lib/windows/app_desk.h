#pragma once

#include <memory>

#include "framework/application.h"
#include "lib/windows/desk.h"
#include "platform/desktop_source.h"

namespace nolu {

/// The X server's desktop as the program reads it, registered at start so
/// that every part of the program reads the same one.
struct DesktopSourceRecord {
  std::shared_ptr<platform::DesktopSource> source;
};

/// Registers the desktop reader and has the framework's monitors take their
/// work areas from the docks' struts (Qt's guess spans the whole screen when
/// there are several monitors). Without a reader, monitors keep Qt's work areas.
void install_desktop_source(framework::Application& app, std::shared_ptr<platform::DesktopSource> source);

/// The desk on the running program: windows through the framework, the desktop
/// through the registered reader, the neighbouring features through their calls.
class AppDesk : public Desk {
 public:
  explicit AppDesk(framework::AppHandle app);

  std::vector<framework::Monitor> monitors() override;
  bool has_window(const std::string& label) override;
  std::vector<std::string> window_labels() override;
  Status create_window(const framework::WindowConfig& config) override;
  Status init_webview_scale(const std::string& label) override;

  Result<framework::PhysicalRect> outer_rect(const std::string& label) override;
  Result<framework::PhysicalSize> inner_size(const std::string& label) override;
  Result<std::uint64_t> native_id(const std::string& label) override;
  Result<bool> is_visible(const std::string& label) override;
  Result<bool> is_minimized(const std::string& label) override;

  Status set_position(const std::string& label, framework::PhysicalPoint position) override;
  Status set_size(const std::string& label, framework::PhysicalSize size) override;
  Status set_min_size(const std::string& label, framework::PhysicalSize size) override;
  Status set_content_frame(const std::string& label, std::optional<framework::PhysicalRect> frame) override;
  Status set_page_folded(const std::string& label, bool folded) override;
  Status set_always_on_top(const std::string& label, bool on) override;
  Status set_shadow(const std::string& label, bool on) override;
  Status set_focusable(const std::string& label, bool on) override;
  Status set_skip_taskbar(const std::string& label, bool on) override;
  Status set_resizable(const std::string& label, bool on) override;
  Status set_ignore_cursor_events(const std::string& label, bool on) override;
  Status show(const std::string& label) override;
  Status hide(const std::string& label) override;
  Status set_focus(const std::string& label) override;
  Status set_focus_for_user(const std::string& label) override;
  Status unminimize(const std::string& label) override;
  Status raise(const std::string& label) override;
  Status repaint(const std::string& label) override;

  Status emit_event(const std::string& event, const nlohmann::ordered_json& payload) override;

  platform::ForegroundFacts foreground() override;
  AutoHideTaskbars auto_hide_taskbars() override;
  std::uint64_t active_window() override;
  platform::WindowPresence window_presence(std::uint64_t window) override;
  bool request_activation(std::uint64_t window) override;
  std::uint32_t own_pid() override;

  bool maintenance_active() override;
  bool force_update_locked() override;
  void apply_main_passthrough() override;
  void suspend_native_input_overlay(bool suspend) override;
  void resume_hotkeys() override;
  void run_async(std::function<void()> task) override;
  void report_problem(const std::string& line) override;
  void write_log(LogLevel level, const std::string& target, const std::string& message) override;

 private:
  std::shared_ptr<platform::DesktopSource> source() const;

  framework::AppHandle app_;
};

}  // namespace nolu
