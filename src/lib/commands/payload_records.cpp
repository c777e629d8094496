#include "lib/commands/payload_records.h"

#include <charconv>
#include <cmath>

namespace nolu {

namespace sj = strict_json;

const sj::RecordSpec<MainHitRegion>& record_spec(sj::Tag<MainHitRegion>) {
  static const sj::RecordSpec<MainHitRegion> spec{
      .name = "MainHitRegion",
      .fields = {sj::required<&MainHitRegion::left>("left"), sj::required<&MainHitRegion::top>("top"),
                 sj::required<&MainHitRegion::width>("width"), sj::required<&MainHitRegion::height>("height"),
                 sj::optional_trailing<&MainHitRegion::member_id>("memberId")},
  };
  return spec;
}

const sj::RecordSpec<SetMainHitRegionPayload>& record_spec(sj::Tag<SetMainHitRegionPayload>) {
  using P = SetMainHitRegionPayload;
  static const sj::RecordSpec<P> spec{
      .name = "SetMainHitRegionPayload",
      .fields = {sj::required<&P::regions>("regions"), sj::defaulted<&P::input_regions>("inputRegions"),
                 sj::defaulted<&P::update_native_input>("updateNativeInput"),
                 sj::defaulted<&P::window_passthrough>("windowPassthrough"),
                 sj::defaulted<&P::native_input>("nativeInput")},
  };
  return spec;
}

const sj::RecordSpec<SetMainContentBoundsPayload>& record_spec(sj::Tag<SetMainContentBoundsPayload>) {
  using P = SetMainContentBoundsPayload;
  static const sj::RecordSpec<P> spec{
      .name = "SetMainContentBoundsPayload",
      .fields = {sj::required<&P::width>("width"), sj::required<&P::height>("height"),
                 sj::optional<&P::x>("x"), sj::optional<&P::y>("y"),
                 sj::defaulted<&P::skip_passthrough_refresh>("skipPassthroughRefresh")},
  };
  return spec;
}

const sj::RecordSpec<MainWindowFramePayload>& record_spec(sj::Tag<MainWindowFramePayload>) {
  using P = MainWindowFramePayload;
  static const sj::RecordSpec<P> spec{
      .name = "MainWindowFramePayload",
      .fields = {sj::required<&P::x>("x"), sj::required<&P::y>("y"), sj::required<&P::width>("width"),
                 sj::required<&P::height>("height")},
  };
  return spec;
}

const sj::RecordSpec<SetMainMonitorBoundsPayload>& record_spec(sj::Tag<SetMainMonitorBoundsPayload>) {
  using P = SetMainMonitorBoundsPayload;
  static const sj::RecordSpec<P> spec{
      .name = "SetMainMonitorBoundsPayload",
      .fields = {sj::required<&P::x>("x"), sj::required<&P::y>("y"), sj::required<&P::width>("width"),
                 sj::required<&P::height>("height")},
  };
  return spec;
}

const sj::RecordSpec<ApplyPositionPayload>& record_spec(sj::Tag<ApplyPositionPayload>) {
  using P = ApplyPositionPayload;
  static const sj::RecordSpec<P> spec{
      .name = "ApplyPositionPayload",
      .fields = {sj::required<&P::always_on_top>("alwaysOnTop"), sj::required<&P::position>("position"),
                 sj::required<&P::apply_position>("applyPosition")},
  };
  return spec;
}

const sj::RecordSpec<ScreenPointPayload>& record_spec(sj::Tag<ScreenPointPayload>) {
  static const sj::RecordSpec<ScreenPointPayload> spec{
      .name = "ScreenPointPayload",
      .fields = {sj::required<&ScreenPointPayload::x>("x"), sj::required<&ScreenPointPayload::y>("y")},
  };
  return spec;
}

const sj::RecordSpec<OpenPanelWindowPayload>& record_spec(sj::Tag<OpenPanelWindowPayload>) {
  static const sj::RecordSpec<OpenPanelWindowPayload> spec{
      .name = "OpenPanelWindowPayload",
      .fields = {sj::optional<&OpenPanelWindowPayload::tab>("tab")},
  };
  return spec;
}

const sj::RecordSpec<SetPanelCollapsedPayload>& record_spec(sj::Tag<SetPanelCollapsedPayload>) {
  static const sj::RecordSpec<SetPanelCollapsedPayload> spec{
      .name = "SetPanelCollapsedPayload",
      .fields = {sj::required<&SetPanelCollapsedPayload::collapsed>("collapsed")},
  };
  return spec;
}

const sj::RecordSpec<ResizeLoginWindowPayload>& record_spec(sj::Tag<ResizeLoginWindowPayload>) {
  using P = ResizeLoginWindowPayload;
  static const sj::RecordSpec<P> spec{
      .name = "ResizeLoginWindowPayload",
      .fields = {sj::required<&P::width>("width"), sj::required<&P::height>("height"),
                 sj::defaulted<&P::keep_position>("keepPosition")},
  };
  return spec;
}

const sj::RecordSpec<MaintenanceNoticePayload>& record_spec(sj::Tag<MaintenanceNoticePayload>) {
  using P = MaintenanceNoticePayload;
  static const sj::RecordSpec<P> spec{
      .name = "MaintenanceNoticePayload",
      .fields = {sj::optional<&P::assets_host>("assetsHost"), sj::optional<&P::title_group>("titleGroup"),
                 sj::optional<&P::title_key>("titleKey"), sj::optional<&P::content_group>("contentGroup"),
                 sj::optional<&P::content_key>("contentKey")},
      .absent_fields = sj::AbsentFields::write_null,
  };
  return spec;
}

const sj::RecordSpec<AppUpdateAvailableDetail>& record_spec(sj::Tag<AppUpdateAvailableDetail>) {
  using P = AppUpdateAvailableDetail;
  static const sj::RecordSpec<P> spec{
      .name = "AppUpdateAvailableDetail",
      .fields = {sj::required<&P::current_version>("currentVersion"),
                 sj::required<&P::new_version>("newVersion"), sj::required<&P::notes>("notes"),
                 sj::optional<&P::notes_by_locale>("notesByLocale"),
                 sj::optional<&P::installer_url>("installerUrl"),
                 sj::optional<&P::requires_manual_download>("requiresManualDownload")},
      .absent_fields = sj::AbsentFields::omit,
  };
  return spec;
}

std::string write_app_update_available_detail(const AppUpdateAvailableDetail& detail) {
  return sj::write(detail).dump();
}

std::string write_maintenance_notice_payload(const MaintenanceNoticePayload& payload) {
  return sj::write(payload).dump();
}

LogLevel to_log_level(AppLogLevel level) {
  switch (level) {
    case AppLogLevel::info:
      return LogLevel::info;
    case AppLogLevel::warn:
      return LogLevel::warn;
    case AppLogLevel::error:
      return LogLevel::error;
  }
  return LogLevel::info;
}

namespace {

// Shortest text that reads back to the same double, always with a fraction or
// an exponent so it stays a floating-point number; null when not finite.
void append_float(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char buffer[32];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  out += text;
  if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

void append_member_id(std::string& out, std::optional<std::uint64_t> member_id) {
  if (!member_id) return;
  out += ",\"memberId\":";
  out += std::to_string(*member_id);
}

}  // namespace

std::string write_mouse_move_payload(double x, double y, std::optional<std::uint64_t> member_id) {
  std::string out = "{\"x\":";
  append_float(out, x);
  out += ",\"y\":";
  append_float(out, y);
  append_member_id(out, member_id);
  out += '}';
  return out;
}

std::string write_mouse_button_payload(std::string_view button, std::string_view action,
                                       std::optional<std::uint64_t> member_id) {
  std::string out = "{\"button\":";
  out += sj::Value(std::string(button)).dump(-1, ' ', false, sj::Value::error_handler_t::replace);
  out += ",\"action\":";
  out += sj::Value(std::string(action)).dump(-1, ' ', false, sj::Value::error_handler_t::replace);
  append_member_id(out, member_id);
  out += '}';
  return out;
}

}  // namespace nolu

namespace nolu::strict_json {

Result<AppLogLevel> Reader<AppLogLevel>::read(const Value& value, const Path& path) {
  static const std::vector<std::string_view> kNames = {"info", "warn", "error"};
  auto from_text = [&](const std::string& text) -> Result<AppLogLevel> {
    if (text == "info") return AppLogLevel::info;
    if (text == "warn") return AppLogLevel::warn;
    if (text == "error") return AppLogLevel::error;
    return unknown_variant(text, kNames, path);
  };
  if (value.is_string()) return from_text(value.get<std::string>());
  if (value.is_object()) {
    if (value.size() != 1) return value_error(value, "map with a single key", path);
    auto entry = value.begin();
    auto level = from_text(entry.key());
    if (!level) return level;
    if (!entry.value().is_null()) return type_error(entry.value(), "unit variant", Path(path, entry.key()));
    return level;
  }
  return type_error(value, "string or map", path);
}

}  // namespace nolu::strict_json
