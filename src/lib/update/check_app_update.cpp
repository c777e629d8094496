#include "lib/update/check_app_update.h"

#include "updater/unicode_trim.h"

namespace nolu {

std::string installer_exe_argument(const std::string& program_path) {
  return "/OTAEXE=\"" + program_path + "\"";
}

Result<nlohmann::ordered_json> check_app_update(const updater::UpdaterRuntime& runtime,
                                                const CallingDocument& caller, const std::string& endpoint) {
  using namespace updater;
  const std::string_view trimmed = trim_white_space(endpoint);
  if (trimmed.empty()) return Error{"更新清单地址为空"};
  if (!trimmed.starts_with("https://") && !trimmed.starts_with("http://")) return Error{"非法更新清单地址"};
  auto url = parse_url(trimmed);
  if (!url) return Error{"非法更新清单地址: " + url.error()};
  auto failed = [](const UpdaterError& error) { return Error{format_updater_error(error)}; };

  UpdaterBuilder builder = updater_builder_from_state(*runtime.state, runtime.app);
  auto with_endpoint = set_updater_endpoints(std::move(builder), {std::move(url).value()});
  if (!with_endpoint) return failed(with_endpoint.error());
  if (!runtime.executable) return Error{runtime.executable.error()};
  builder = add_installer_arg(std::move(with_endpoint).value(),
                              installer_exe_argument(runtime.executable.value().native()));
  auto updater = build_updater(std::move(builder), runtime.executable);
  if (!updater) return failed(updater.error());

  return check_and_reply(
      runtime, caller, updater.value(),
      [](const DateTime& date) -> UpdaterResult<std::string> { return write_plain_date_time(date); });
}

}  // namespace nolu
