#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/strict_json.h"
#include "lib/core/app_log.h"

// Argument records of the companion's commands. Each record reads in object
// form and in array form (fields in the order declared here); keys a record
// does not know are ignored. Defaulted fields take the initialisers below.
namespace nolu {

/// One rectangle of the pet window (logical pixels), optionally tied to the
/// room member whose pet it covers.
struct MainHitRegion {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  std::optional<std::uint64_t> member_id;  // may be left out at the end of the array form

  bool operator==(const MainHitRegion&) const = default;
};

/// The pet page's hit regions and the state of the native input overlay.
struct SetMainHitRegionPayload {
  std::vector<MainHitRegion> regions;
  std::vector<MainHitRegion> input_regions;
  bool update_native_input = true;  // unlike the other switches, on unless the page says otherwise
  bool window_passthrough = false;
  bool native_input = false;

  bool operator==(const SetMainHitRegionPayload&) const = default;
};

/// The pet window's content size and, when both are given, its new position.
struct SetMainContentBoundsPayload {
  double width = 0;
  double height = 0;
  std::optional<double> x;
  std::optional<double> y;
  bool skip_passthrough_refresh = false;

  bool operator==(const SetMainContentBoundsPayload&) const = default;
};

/// The part of the pet window's content its native window shows (logical pixels of the content).
struct MainWindowFramePayload {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  bool operator==(const MainWindowFramePayload&) const = default;
};

/// The target monitor's rectangle in physical pixels, first step of a monitor switch.
struct SetMainMonitorBoundsPayload {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  bool operator==(const SetMainMonitorBoundsPayload&) const = default;
};

/// The always-on-top setting and the corner the pet window is placed in.
struct ApplyPositionPayload {
  bool always_on_top = false;
  std::string position;  // any text; the placement interprets the corner names
  bool apply_position = false;

  bool operator==(const ApplyPositionPayload&) const = default;
};

/// A point on the virtual screen in physical pixels.
struct ScreenPointPayload {
  std::int32_t x = 0;
  std::int32_t y = 0;

  bool operator==(const ScreenPointPayload&) const = default;
};

/// The panel tab to show when the panel window opens.
struct OpenPanelWindowPayload {
  std::optional<std::string> tab;

  bool operator==(const OpenPanelWindowPayload&) const = default;
};

/// Whether the panel window is collapsed.
struct SetPanelCollapsedPayload {
  bool collapsed = false;

  bool operator==(const SetPanelCollapsedPayload&) const = default;
};

/// The size the login page's content needs, and whether the window keeps its place.
struct ResizeLoginWindowPayload {
  double width = 0;
  double height = 0;
  bool keep_position = false;

  bool operator==(const ResizeLoginWindowPayload&) const = default;
};

/// The reference to the maintenance notice texts. Written back with all five
/// keys, absent ones as null.
struct MaintenanceNoticePayload {
  std::optional<std::string> assets_host;
  std::optional<std::string> title_group;
  std::optional<std::string> title_key;
  std::optional<std::string> content_group;
  std::optional<std::string> content_key;

  bool operator==(const MaintenanceNoticePayload&) const = default;
};

/// The detail of an available update that the pages hand to the native side
/// and get back unchanged. Written back without the optional members that are
/// absent; an empty `notes_by_locale` differs from an absent one.
struct AppUpdateAvailableDetail {
  std::string current_version;
  std::string new_version;
  std::string notes;
  std::optional<std::map<std::string, std::string>> notes_by_locale;
  std::optional<std::string> installer_url;
  std::optional<bool> requires_manual_download;

  bool operator==(const AppUpdateAvailableDetail&) const = default;
};

const strict_json::RecordSpec<MainHitRegion>& record_spec(strict_json::Tag<MainHitRegion>);
const strict_json::RecordSpec<SetMainHitRegionPayload>& record_spec(
    strict_json::Tag<SetMainHitRegionPayload>);
const strict_json::RecordSpec<SetMainContentBoundsPayload>& record_spec(
    strict_json::Tag<SetMainContentBoundsPayload>);
const strict_json::RecordSpec<MainWindowFramePayload>& record_spec(strict_json::Tag<MainWindowFramePayload>);
const strict_json::RecordSpec<SetMainMonitorBoundsPayload>& record_spec(
    strict_json::Tag<SetMainMonitorBoundsPayload>);
const strict_json::RecordSpec<ApplyPositionPayload>& record_spec(strict_json::Tag<ApplyPositionPayload>);
const strict_json::RecordSpec<ScreenPointPayload>& record_spec(strict_json::Tag<ScreenPointPayload>);
const strict_json::RecordSpec<OpenPanelWindowPayload>& record_spec(strict_json::Tag<OpenPanelWindowPayload>);
const strict_json::RecordSpec<SetPanelCollapsedPayload>& record_spec(
    strict_json::Tag<SetPanelCollapsedPayload>);
const strict_json::RecordSpec<ResizeLoginWindowPayload>& record_spec(
    strict_json::Tag<ResizeLoginWindowPayload>);
const strict_json::RecordSpec<MaintenanceNoticePayload>& record_spec(
    strict_json::Tag<MaintenanceNoticePayload>);
const strict_json::RecordSpec<AppUpdateAvailableDetail>& record_spec(
    strict_json::Tag<AppUpdateAvailableDetail>);

/// Compact JSON text of a detail, members in declaration order.
std::string write_app_update_available_detail(const AppUpdateAvailableDetail& detail);
/// Compact JSON text of a notice reference, all five keys.
std::string write_maintenance_notice_payload(const MaintenanceNoticePayload& payload);

/// The level of a line a page writes to the program log.
enum class AppLogLevel { info, warn, error };
LogLevel to_log_level(AppLogLevel level);

/// Compact payloads of the native input overlay's pointer events; `memberId`
/// is left out, never null, when there is no member.
std::string write_mouse_move_payload(double x, double y, std::optional<std::uint64_t> member_id);
std::string write_mouse_button_payload(std::string_view button, std::string_view action,
                                       std::optional<std::uint64_t> member_id);

}  // namespace nolu

namespace nolu::strict_json {

/// "info", "warn" or "error"; also an object with that single key and a null value.
template <>
struct Reader<AppLogLevel> {
  static Result<AppLogLevel> read(const Value& value, const Path& path);
};

}  // namespace nolu::strict_json
