#include "lib/commands/command_table.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "custom_hotkeys/shortcut_commands.h"
#include "diagnostics/boot_record.h"
#include "lib/autostart/elevated_autostart.h"
#include "lib/commands/payload_records.h"
#include "lib/commands/window_commands.h"
#include "lib/core/managed_flags.h"
#include "lib/core/shared_records.h"
#include "lib/core/small_services.h"
#include "lib/input/cursor_override.h"
#include "lib/input/main_passthrough.h"
#include "lib/input/passthrough_state.h"
#include "lib/menus/dock_popup.h"
#include "lib/menus/native_menu_sync.h"
#include "lib/storage/statistics_files.h"
#include "lib/update/check_app_update.h"
#include "lib/update/installer_download_command.h"
#include "lib/update/update_window.h"
#include "lib/windows/maintenance_notice.h"
#include "lib/windows/window_labels.h"
#include "native_input_overlay/overlay_cursor_kind.h"

#ifndef NOLU_INTERNAL_TESTING_BUILD
#define NOLU_INTERNAL_TESTING_BUILD 0
#endif
#ifndef NOLU_DEVTOOLS_HOTKEYS_BUILD
#define NOLU_DEVTOOLS_HOTKEYS_BUILD 0
#endif

namespace nolu {

std::uint8_t native_input_cursor_kind_for(std::string_view kind) {
  if (kind == "pointer") return kPointerCursorKind;
  if (kind == "grab" || kind == "grabbing") return kGrabCursorKind;
  return kDefaultCursorKind;
}

bool is_internal_testing_build() { return NOLU_INTERNAL_TESTING_BUILD != 0; }
bool is_devtools_hotkeys_build() { return NOLU_DEVTOOLS_HOTKEYS_BUILD != 0; }

namespace {

using args::App;
using args::Caller;
using args::Optional;
using args::Required;
using args::Serves;
using args::State;
namespace wc = window_commands;

// ---- handlers whose whole work is done here ---------------------------------

std::string greet(const std::string& name) {
  return "Hello, " + name + "! Nolu Moxle's native side says hi.";
}

void exit_app(ProgramContext& program) { program.exit_app(0); }

void write_app_log(ProgramContext& program, AppLogLevel level, const std::string& message) {
  program.write_log(to_log_level(level), "app", message);
}

TrackOsInfo get_track_os_info() { return track_os_info(read_kernel_release()); }

Status save_app_ui_locale_command(ProgramContext& program, const std::string& locale) {
  return save_app_ui_locale(program.app_identifier(), locale, [&program](const std::string& name) {
    return program.environment_variable(name);
  });
}

std::optional<std::string> get_installer_launch_locale(ProgramContext& program) {
  return installer_launch_locale(program.process_arguments());
}

bool has_maintenance_notice(MaintenanceActiveState& state) { return state.active.load(); }

bool is_force_update_locked(CommandContext& app) {
  auto lock = managed_state<ForceUpdateLock>(app);
  return lock && lock->locked.load();
}

void set_native_input_cursor(CommandContext& app, const std::string& kind) {
  const std::uint8_t value = native_input_cursor_kind_for(kind);
  native_input_cursor_kind.store(value);
  if (auto driver = managed_state<MainPassthroughDriver>(app)) driver->host->show_native_input_cursor(value);
}

Status set_main_hit_region_command(CommandContext& app, MainPassthroughState& state,
                                   const SetMainHitRegionPayload& payload) {
  return set_main_hit_region(managed_state<MainPassthroughDriver>(app).get(), state, payload);
}

Status set_main_force_cursor_ignore_command(CommandContext& app, MainPassthroughState& state, bool enabled,
                                            const std::optional<bool>&) {
  return set_main_force_cursor_ignore(managed_state<MainPassthroughDriver>(app).get(),
                                      system_cursor_override(), state, enabled);
}

void set_overlay_cursor_command(const std::string& kind) {
  set_overlay_cursor(system_cursor_override(), kind);
}

// The collection runs on the worker the dispatcher gave the call; whatever
// escapes a probe ends it with the one error the pages know.
CommandReply get_boot_diagnostics(DiagnosticsContext& diagnostics) {
  try {
    // The record's keys are already in ascending order; answers keep it.
    return nlohmann::ordered_json(collect_boot_diagnostics(diagnostics.boot_probes()));
  } catch (...) {
    return Error{"diagnostics_worker_failed"};
  }
}

Status set_elevated_autostart_command(AutostartContext& autostart, bool enabled) {
  return set_elevated_autostart(autostart.autostart_services(), enabled);
}

Result<bool> is_elevated_autostart_enabled(AutostartContext& autostart) {
  return query_elevated_autostart_task(autostart.autostart_services());
}

// ---- the table --------------------------------------------------------------

constexpr std::string_view kPassthrough = "MainPassthroughState";

std::vector<CommandRow> build_table() {
  constexpr RunMode sync = RunMode::sync;
  constexpr RunMode async = RunMode::async;
  const State<MainPassthroughState> passthrough_state{"state", kPassthrough};
  const Serves<ProgramContext> program{};
  const Serves<WindowContext> windows{};
  std::vector<CommandRow> rows;
  rows.reserve(kCommandCount);
  // The program: greeting, exit, log, locale, build flags, boot record, start at login.
  rows.push_back(command("greet", sync, greet, Required<std::string>{"name"}));
  rows.push_back(
      called_from({kMainWindow, kPanelWindow, kUpdateWindow}, command("exit_app", sync, exit_app, program)));
  rows.push_back(command("write_app_log", sync, write_app_log, program, Required<AppLogLevel>{"level"},
                         Required<std::string>{"message"}));
  rows.push_back(command("get_track_os_info", sync, get_track_os_info));
  rows.push_back(command("save_app_ui_locale", sync, save_app_ui_locale_command, program,
                         Required<std::string>{"locale"}));
  rows.push_back(command("get_installer_launch_locale", sync, get_installer_launch_locale, program));
  rows.push_back(command("is_internal_testing_build", sync, is_internal_testing_build));
  rows.push_back(command("is_devtools_hotkeys_build", sync, is_devtools_hotkeys_build));
  rows.push_back(command("get_boot_diagnostics", async, get_boot_diagnostics, Serves<DiagnosticsContext>{}));
  // Start at login is the settings tab's switch; the pet page applies the stored choice at start.
  rows.push_back(called_from({kMainWindow, kPanelWindow},
                             command("set_elevated_autostart", sync, set_elevated_autostart_command,
                                     Serves<AutostartContext>{}, Required<bool>{"enabled"})));
  rows.push_back(command("is_elevated_autostart_enabled", sync, is_elevated_autostart_enabled,
                         Serves<AutostartContext>{}));

  // Native menus and hotkeys. The menus show the pet page's state: only that page knows whether the
  // pet is shown, so only it sends their labels and values. The hotkeys are the settings tab's.
  rows.push_back(called_from(
      {kMainWindow}, command("sync_native_menu", sync, sync_native_menu, App{},
                             Required<NativeMenuLabels>{"labels"}, Required<bool>{"petDockVisible"},
                             Optional<std::uint32_t>{"petScale"}, Optional<std::uint32_t>{"windowOpacity"},
                             Optional<bool>{"windowPassthrough"}, Optional<bool>{"gameMode"})));
  // Off the main thread: the popup is then shown from the event loop, not inside the call's delivery.
  rows.push_back(called_from(
      {kMainWindow}, command("popup_main_dock_context_menu", async, popup_main_dock_context_menu_command,
                             App{}, State<DockMenuState>{"menuState", "DockMenuState"},
                             State<MainPassthroughState>{"passthrough", kPassthrough}, Required<double>{"x"},
                             Required<double>{"y"})));
  rows.push_back(command("get_app_shortcuts", sync, get_app_shortcuts));
  rows.push_back(called_from(
      {kPanelWindow}, command("set_app_shortcuts", async, set_app_shortcuts, Required<Shortcuts>{"config"})));
  rows.push_back(called_from({kPanelWindow}, command("set_shortcut_capture", async, set_shortcut_capture,
                                                     Required<bool>{"active"})));

  // Stored click counts: the pet page counts and saves them; any page may read them.
  rows.push_back(command("load_key_press_count", sync, load_key_press_count_command, program,
                         Required<std::string>{"environment"}));
  rows.push_back(called_from(
      {kMainWindow}, command("save_key_press_count", sync, save_key_press_count_command, program,
                             Required<std::uint64_t>{"count"}, Required<std::string>{"environment"})));
  rows.push_back(command("load_cumulative_click_count", sync, load_cumulative_click_count_command, program,
                         Required<std::string>{"environment"}));
  rows.push_back(called_from({kMainWindow},
                             command("save_cumulative_click_count", sync, save_cumulative_click_count_command,
                                     program, Required<std::uint64_t>{"count"}, Required<std::string>{"cuid"},
                                     Required<std::string>{"environment"})));

  // The forced update.
  rows.push_back(
      called_from({kMainWindow, kPanelWindow},
                  waits_outside(command("check_app_update", async, check_app_update,
                                        State<const updater::UpdaterRuntime>{"runtime", "UpdaterRuntime"},
                                        Caller{}, Required<std::string>{"endpoint"}))));
  rows.push_back(called_from({kMainWindow, kPanelWindow},
                             command("open_update_window", async, open_update_window_command, App{}, windows,
                                     Required<AppUpdateAvailableDetail>{"detail"})));
  rows.push_back(called_from({kUpdateWindow},
                             command("close_update_window", sync, close_update_window_command, windows)));
  rows.push_back(command("get_app_update_detail", sync, get_app_update_detail_command,
                         State<AppUpdateDetailState>{"state", "AppUpdateDetailState"}));
  rows.push_back(command("is_force_update_locked", sync, is_force_update_locked, App{}));
  rows.push_back(called_from(
      {kMainWindow, kUpdateWindow},
      waits_outside(command(
          "download_and_open_installer", async, download_and_open_installer_command, program, windows,
          State<const updater::UpdaterRuntime>{"runtime", "UpdaterRuntime"}, Required<std::string>{"url"}))));

  // The maintenance notice: asked for by the pages whose service calls meet the maintenance answer.
  rows.push_back(called_from({kMainWindow, kPanelWindow, kLoginWindow},
                             command("open_maintenance_notice", sync, open_maintenance_notice_command, App{},
                                     State<MaintenanceActiveState>{"state", "MaintenanceActiveState"},
                                     State<MaintenanceNoticeState>{"payloadState", "MaintenanceNoticeState"},
                                     Optional<MaintenanceNoticePayload>{"payload"})));
  rows.push_back(
      command("get_maintenance_notice_payload", sync, get_maintenance_notice_payload_command, App{}));
  rows.push_back(command("has_maintenance_notice", sync, has_maintenance_notice,
                         State<MaintenanceActiveState>{"state", "MaintenanceActiveState"}));
  rows.push_back(
      called_from({kUpdateWindow}, command("hide_main_after_maintenance_notice_ready", sync,
                                           hide_main_after_maintenance_notice_ready_command, App{})));
  rows.push_back(called_from(
      {kUpdateWindow}, command("exit_maintenance_app", sync, exit_maintenance_app_command, App{}, program)));

  // The auxiliary windows: panel, login, about, open-source notice, toast layer.
  rows.push_back(
      called_from({kMainWindow}, command("open_panel_window", async, wc::open_panel_window, windows,
                                         passthrough_state, Required<OpenPanelWindowPayload>{"payload"})));
  rows.push_back(
      called_from({kMainWindow, kPanelWindow},
                  command("close_panel_window", sync, wc::close_panel_window, windows, passthrough_state)));
  rows.push_back(command("is_panel_window_open", sync, wc::is_panel_window_open, windows));
  rows.push_back(called_from(
      {kMainWindow, kPanelWindow},
      command("raise_panel_window_above_pets", sync, wc::raise_panel_window_above_pets, windows)));
  rows.push_back(
      called_from({kPanelWindow}, command("set_panel_window_collapsed", sync, wc::set_panel_window_collapsed,
                                          windows, Required<SetPanelCollapsedPayload>{"payload"})));
  rows.push_back(called_from({kMainWindow, kPanelWindow, kLoginWindow},
                             command("open_login_window", async, wc::open_login_window, windows,
                                     Optional<std::string>{"intent"}, Optional<bool>{"compact"})));
  rows.push_back(
      called_from({kLoginWindow}, command("close_login_window", sync, wc::close_login_window, windows)));
  rows.push_back(called_from(
      {kLoginWindow}, command("resize_login_window_to_content", sync, wc::resize_login_window_to_content,
                              windows, Required<ResizeLoginWindowPayload>{"payload"})));
  rows.push_back(called_from({kMainWindow, kPanelWindow},
                             command("open_about_window", sync, wc::open_about_window, windows)));
  rows.push_back(
      called_from({kAboutWindow}, command("close_about_window", sync, wc::close_about_window, windows)));
  rows.push_back(called_from({kPanelWindow},
                             command("open_oss_notice_window", sync, wc::open_oss_notice_window, windows)));
  rows.push_back(called_from({kOssNoticeWindow},
                             command("close_oss_notice_window", sync, wc::close_oss_notice_window, windows)));
  // Any page that shows a toast where no other window can; the toast window shows itself.
  rows.push_back(called_from({kMainWindow, kPanelWindow, kLoginWindow, kUpdateWindow, kToastWindow},
                             command("show_toast_overlay", async, wc::show_toast_overlay, windows)));
  rows.push_back(
      called_from({kToastWindow}, command("hide_toast_overlay", sync, wc::hide_toast_overlay, windows)));
  rows.push_back(
      called_from({kToastWindow}, command("set_toast_overlay_drawn", sync, wc::set_toast_overlay_drawn,
                                          windows, Required<bool>{"drawn"})));
  // The monitor switch runs from the pet's hotkey and from the settings tab.
  rows.push_back(called_from(
      {kMainWindow, kPanelWindow},
      command("sync_aux_windows_to_main_monitor", sync, wc::sync_aux_windows_to_main_monitor, windows)));

  // The pet window: placement, monitor, drawn frame, taskbar.
  rows.push_back(called_from({kMainWindow, kPanelWindow},
                             command("apply_main_window_position", sync, wc::apply_main_window_position,
                                     windows, passthrough_state, Required<ApplyPositionPayload>{"payload"})));
  rows.push_back(
      called_from({kMainWindow}, command("set_main_window_fullscreen_shell", sync,
                                         wc::set_main_window_fullscreen_shell, windows, passthrough_state)));
  rows.push_back(called_from({kMainWindow},
                             command("sync_main_window_to_current_monitor", sync,
                                     wc::sync_main_window_to_current_monitor, windows, passthrough_state)));
  rows.push_back(
      called_from({kMainWindow, kPanelWindow},
                  command("set_main_window_monitor_bounds", sync, wc::set_main_window_monitor_bounds, windows,
                          passthrough_state, Required<SetMainMonitorBoundsPayload>{"payload"})));
  rows.push_back(called_from({kMainWindow, kPanelWindow},
                             command("finish_main_window_monitor_switch", sync,
                                     wc::finish_main_window_monitor_switch, windows, passthrough_state)));
  rows.push_back(called_from(
      {kMainWindow}, command("set_main_window_content_bounds", sync, wc::set_main_window_content_bounds,
                             windows, passthrough_state, Required<SetMainContentBoundsPayload>{"payload"})));
  rows.push_back(called_from({kMainWindow}, command("set_main_window_frame", sync, wc::set_main_window_frame,
                                                    windows, Optional<MainWindowFramePayload>{"frame"})));
  rows.push_back(called_from({kMainWindow}, command("set_main_skip_taskbar", sync, wc::set_main_skip_taskbar,
                                                    windows, passthrough_state, Required<bool>{"skip"})));
  rows.push_back(command("get_main_desktop_safe_area", sync, wc::get_main_desktop_safe_area, windows));
  rows.push_back(command("get_main_taskbar_insets", sync, wc::get_main_taskbar_insets, windows));
  rows.push_back(command("get_taskbar_insets_at_point", sync, wc::get_taskbar_insets_at_point, windows,
                         Required<ScreenPointPayload>{"payload"}));

  // Where the pet window takes the pointer, and the cursors.
  rows.push_back(
      called_from({kMainWindow}, command("set_main_hit_region", sync, set_main_hit_region_command, App{},
                                         passthrough_state, Required<SetMainHitRegionPayload>{"payload"})));
  rows.push_back(called_from({kMainWindow}, command("set_main_swallow_mouse", sync, set_main_swallow_mouse,
                                                    passthrough_state, Required<bool>{"enabled"})));
  // The hint is read so that a wrong type is still refused; it has no effect.
  rows.push_back(
      called_from({kMainWindow},
                  command("set_main_force_cursor_ignore", sync, set_main_force_cursor_ignore_command, App{},
                          passthrough_state, Required<bool>{"enabled"}, Optional<bool>{"stableRgnHit"})));
  rows.push_back(called_from({kMainWindow}, command("set_native_input_cursor", sync, set_native_input_cursor,
                                                    App{}, Required<std::string>{"kind"})));
  rows.push_back(called_from({kMainWindow}, command("set_overlay_cursor", sync, set_overlay_cursor_command,
                                                    Required<std::string>{"kind"})));
  return rows;
}

const std::vector<CommandRow>& table() {
  static const std::vector<CommandRow> rows = build_table();
  return rows;
}

constexpr std::size_t kLongestName = 40;

// Row indexes grouped by name length: rows of length n are order[start[n] .. start[n + 1]).
struct LengthIndex {
  std::array<std::uint8_t, kLongestName + 2> start{};
  std::array<std::uint8_t, kCommandCount> order{};
};

LengthIndex build_length_index(const std::vector<CommandRow>& rows) {
  // The index is sized at build time: a row more, or a longer name, would be written past it.
  if (rows.size() > kCommandCount) throw std::logic_error("command table longer than kCommandCount");
  for (const CommandRow& row : rows)
    if (row.name.size() > kLongestName) throw std::logic_error("command name longer than kLongestName");
  LengthIndex index;
  std::array<std::uint8_t, kLongestName + 2> count{};
  for (const CommandRow& row : rows) ++count[row.name.size()];
  for (std::size_t n = 0; n <= kLongestName; ++n) index.start[n + 1] = index.start[n] + count[n];
  std::array<std::uint8_t, kLongestName + 2> next = index.start;
  for (std::size_t i = 0; i < rows.size(); ++i)
    index.order[next[rows[i].name.size()]++] = static_cast<std::uint8_t>(i);
  return index;
}

}  // namespace

std::span<const CommandRow> command_table() { return table(); }

const CommandRow* find_command(std::string_view name) {
  static const LengthIndex index = build_length_index(table());
  if (name.size() > kLongestName) return nullptr;
  const std::vector<CommandRow>& rows = table();
  for (std::size_t i = index.start[name.size()]; i < index.start[name.size() + 1]; ++i) {
    const CommandRow& row = rows[index.order[i]];
    if (row.name == name) return &row;
  }
  return nullptr;
}

}  // namespace nolu
