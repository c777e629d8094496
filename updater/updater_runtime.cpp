#include "updater/updater_runtime.h"

#include "updater/update_metadata.h"

namespace nolu::updater {

Result<UpdaterState> updater_state_from_plugins(const nlohmann::json& plugins, UpdaterOptions options) {
  const auto entry = plugins.is_object() ? plugins.find("updater") : plugins.end();
  auto config = read_updater_config(entry == plugins.end() ? nlohmann::json() : *entry);
  if (!config) return Error{"plugins.updater: " + config.error()};
  return make_updater_state(std::move(options), std::move(config).value());
}

Result<nlohmann::ordered_json> check_and_reply(const UpdaterRuntime& runtime, const CallingDocument& caller,
                                               const Updater& updater, const ReleaseDateWriter& write_date) {
  auto found = updater_check(updater, runtime.check);
  if (!found) return Error{format_updater_error(found.error())};
  if (!found.value()) return nlohmann::ordered_json(nullptr);
  Update& update = *found.value();
  std::optional<std::string> date;
  if (update.date) {
    auto written = write_date(*update.date);
    if (!written) return Error{format_updater_error(written.error())};
    date = std::move(written).value();
  }
  auto table = runtime.resources ? runtime.resources(caller) : nullptr;
  // The page reloaded or went away while the check ran: nobody could use the update.
  if (!table) return Error{"the page that asked for the check is gone"};
  const UpdateMetadata metadata = keep_found_update(*table, std::move(update), std::move(date));
  return update_metadata_json(metadata);
}

}  // namespace nolu::updater
