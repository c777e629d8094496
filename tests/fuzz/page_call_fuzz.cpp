// A page call's argument text and the records its commands read from it:
// whatever a record reader accepts is written and read back equal.
#include <concepts>

#include "base/strict_json.h"
#include "framework/command_route.h"
#include "fuzz_support.h"
#include "installer_shell/command_records.h"
#include "lib/commands/payload_records.h"
#include "lib/menus/native_menu_labels.h"

namespace {

using namespace nolu;

// Records without an equality of their own compare by their written form.
template <class Record>
void read_back(const strict_json::Value& value) {
  auto record = strict_json::read<Record>(value);
  if (!record) return;
  const auto written = strict_json::write(record.value());
  auto again = strict_json::read<Record>(strict_json::Value::parse(written.dump()));
  NOLU_FUZZ_CHECK(again.ok());
  if constexpr (std::equality_comparable<Record>)
    NOLU_FUZZ_CHECK(again.value() == record.value());
  else
    NOLU_FUZZ_CHECK(strict_json::write(again.value()) == written);
}

void read_every_record(const strict_json::Value& value) {
  read_back<MainHitRegion>(value);
  read_back<SetMainHitRegionPayload>(value);
  read_back<SetMainContentBoundsPayload>(value);
  read_back<SetMainMonitorBoundsPayload>(value);
  read_back<ApplyPositionPayload>(value);
  read_back<ScreenPointPayload>(value);
  read_back<OpenPanelWindowPayload>(value);
  read_back<SetPanelCollapsedPayload>(value);
  read_back<ResizeLoginWindowPayload>(value);
  read_back<MaintenanceNoticePayload>(value);
  read_back<AppUpdateAvailableDetail>(value);
  read_back<NativeMenuLabels>(value);
  read_back<installer_shell::StartSilentNsisPayload>(value);
  read_back<installer_shell::InspectInstallDirectoryPayload>(value);
  (void)strict_json::read<AppLogLevel>(value);

  if (auto detail = strict_json::read<AppUpdateAvailableDetail>(value)) {
    auto again = strict_json::read<AppUpdateAvailableDetail>(
        strict_json::parse(write_app_update_available_detail(detail.value())).value());
    NOLU_FUZZ_CHECK(again.ok() && again.value() == detail.value());
  }
  if (auto notice = strict_json::read<MaintenanceNoticePayload>(value)) {
    auto again = strict_json::read<MaintenanceNoticePayload>(
        strict_json::parse(write_maintenance_notice_payload(notice.value())).value());
    NOLU_FUZZ_CHECK(again.ok() && again.value() == notice.value());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto args = framework::parse_call_arguments("fuzz_command", fuzz::text_of(data, size));
  if (!args) return 0;
  NOLU_FUZZ_CHECK(args.value().is_object());
  NOLU_FUZZ_CHECK(!framework::json_nesting_exceeds(args.value().dump(), framework::kMaxArgumentDepth));
  // A command takes its records from the keys of the argument object.
  read_every_record(args.value());
  for (const auto& [key, member] : args.value().items()) read_every_record(member);
  return 0;
}
