#include "updater/install_command.h"

#include <cstring>

#include "base/spawn.h"

namespace nolu::updater {

namespace {

Error message_of(const UpdaterError& error) { return Error{format_updater_error(error)}; }

Result<nlohmann::json> installed(UpdaterStatus status) {
  if (!status) return message_of(status.error());
  return nlohmann::json(nullptr);
}

}  // namespace

Status spawn_detached(const std::filesystem::path& program, const std::vector<std::string>& args) {
  SpawnOptions options = program_options(program.string(), args);
  // Its own session: the installer outlives the program that started it.
  options.own_session = true;
  // Nothing but the standard streams: an inherited listening socket (the
  // debugging port, the single-instance socket) would stay open in the
  // installer after this program has quit.
  options.close_from = 3;
  if (auto started = spawn_program(options); !started) return fail(std::strerror(started.error().error));
  return ok_status();
}

Result<nlohmann::json> install_command(const UpdaterRuntime& runtime, const CallingDocument& caller,
                                       ResourceId update_rid, ResourceId bytes_rid,
                                       const InstallEnvironment& environment) {
  auto table = runtime.resources ? runtime.resources(caller) : nullptr;
  auto invalid = [](ResourceId rid) {
    return message_of(updater_error(UpdaterErrorKind::Framework, invalid_resource_error(rid)));
  };
  if (!table) return invalid(update_rid);
  auto update = table->get<Update>(update_rid);
  if (!update) return invalid(update_rid);
  auto bytes = table->get<DownloadedBytes>(bytes_rid);
  if (!bytes) return invalid(bytes_rid);
  if (UpdaterStatus done = install_update(*update.value(), bytes.value()->bytes, environment); !done)
    return message_of(done.error());
  (void)table->close(bytes_rid);
  return nlohmann::json(nullptr);
}

Result<nlohmann::json> download_and_install_command(const UpdaterRuntime& runtime,
                                                    const CallingDocument& caller, ResourceId rid,
                                                    const DownloadOptions& options,
                                                    const DownloadEventSink& send,
                                                    const InstallEnvironment& environment) {
  auto copy = update_copy_for_download(runtime, caller, rid, options);
  if (!copy) return message_of(copy.error());
  auto bytes = download_update_package(copy.value(), runtime.download, send);
  if (!bytes) return message_of(bytes.error());
  return installed(install_update(copy.value(), bytes.value(), environment));
}

}  // namespace nolu::updater
