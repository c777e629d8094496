#include "updater/download_command.h"

#include "base/argument_errors.h"
#include "base/strict_json.h"
#include "updater/check_command.h"

namespace nolu::updater {

namespace {

Error framework_error(ResourceId rid) {
  return Error{format_updater_error(updater_error(UpdaterErrorKind::Framework, invalid_resource_error(rid)))};
}

}  // namespace

Result<ResourceId> read_resource_id_argument(std::string_view command, const nlohmann::json& args,
                                             std::string_view key) {
  auto found = args.find(key);
  if (found == args.end())
    return Error{invalid_argument_error(command, key, missing_key_error(command, key))};
  auto rid = strict_json::read_u32(*found);
  if (!rid) return Error{invalid_argument_error(command, key, rid.error())};
  return rid.value();
}

Result<DownloadOptions> read_download_options(std::string_view command, const nlohmann::json& args) {
  DownloadOptions options;
  if (auto headers = args.find("headers"); headers != args.end() && !headers->is_null()) {
    auto pairs = read_header_pairs(*headers);
    if (!pairs) return Error{invalid_argument_error(command, "headers", pairs.error())};
    options.headers = std::move(pairs).value();
  }
  if (auto timeout = args.find("timeout"); timeout != args.end() && !timeout->is_null()) {
    auto millis = strict_json::read_u64(*timeout);
    if (!millis) return Error{invalid_argument_error(command, "timeout", millis.error())};
    options.timeout = millis.value();
  }
  return options;
}

UpdaterResult<Update> update_copy_for_download(const UpdaterRuntime& runtime, const CallingDocument& caller,
                                               ResourceId rid, const DownloadOptions& options) {
  auto table = runtime.resources ? runtime.resources(caller) : nullptr;
  if (!table) return updater_error(UpdaterErrorKind::Framework, invalid_resource_error(rid));
  auto found = table->get<Update>(rid);
  if (!found) return updater_error(UpdaterErrorKind::Framework, found.error());
  Update copy = clone_update(*found.value());
  if (UpdaterStatus applied = apply_download_overrides(copy, options.headers, options.timeout); !applied)
    return applied.error();
  return copy;
}

Result<nlohmann::json> download_command(const UpdaterRuntime& runtime, const CallingDocument& caller,
                                        ResourceId rid, const DownloadOptions& options,
                                        const DownloadEventSink& send) {
  auto copy = update_copy_for_download(runtime, caller, rid, options);
  if (!copy) return Error{format_updater_error(copy.error())};
  auto bytes = download_update_package(copy.value(), runtime.download, send);
  if (!bytes) return Error{format_updater_error(bytes.error())};
  auto table = runtime.resources ? runtime.resources(caller) : nullptr;
  if (!table) return framework_error(rid);
  auto stored = std::make_shared<DownloadedBytes>();
  stored->bytes = std::move(bytes).value();
  return nlohmann::json(table->add(std::move(stored)));
}

}  // namespace nolu::updater
