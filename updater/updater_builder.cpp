#include "updater/updater_builder.h"

#include <system_error>

namespace nolu::updater {

UpdaterOptions updater_builder_defaults() { return UpdaterOptions{}; }

UpdaterState make_updater_state(UpdaterOptions options, Config config) {
  if (options.pubkey) config.pubkey = std::move(*options.pubkey);
  if (config.windows) {
    for (auto& arg : options.installer_args) config.windows->installer_args.push_back(std::move(arg));
  }
  return UpdaterState{std::move(config), std::move(options.target), std::move(options.headers),
                      std::move(options.version_comparison)};
}

UpdaterBuilder new_updater_builder(const UpdaterAppContext& app, Config config) {
  UpdaterBuilder builder;
  builder.app_name = app.app_name;
  builder.current_version = app.current_version;
  if (config.windows) builder.installer_args = config.windows->installer_args;
  builder.config = std::move(config);
  builder.main_thread_runner = app.main_thread_runner;
  return builder;
}

UpdaterBuilder updater_builder_from_state(const UpdaterState& state, const UpdaterAppContext& app) {
  UpdaterBuilder builder = new_updater_builder(app, state.config);
  builder = set_updater_headers(std::move(builder), state.headers);
  if (state.target) builder.target = state.target;
  if (!app.program_args.empty()) builder = add_program_args(std::move(builder), app.program_args);
  builder.version_comparison = state.version_comparison;
  if (app.before_exit) builder = set_on_before_exit(std::move(builder), app.before_exit);
  return builder;
}

UpdaterResult<UpdaterBuilder> set_updater_endpoints(UpdaterBuilder builder, std::vector<Url> endpoints) {
  if (auto transport =
          check_endpoint_transport(endpoints, builder.config.dangerous_insecure_transport_protocol);
      !transport) {
    return std::move(transport).error();
  }
  builder.endpoints = std::move(endpoints);
  return builder;
}

UpdaterBuilder set_updater_headers(UpdaterBuilder builder, HeaderMap headers) {
  builder.headers = std::move(headers);
  return builder;
}

UpdaterResult<UpdaterBuilder> set_updater_header(UpdaterBuilder builder, std::string_view name,
                                                 std::string_view value) {
  if (Status s = insert_header(builder.headers, name, value); !s) {
    return updater_error(UpdaterErrorKind::RequestBuild, s.error());
  }
  return builder;
}

UpdaterBuilder set_updater_proxy(UpdaterBuilder builder, Url proxy) {
  builder.proxy = std::move(proxy);
  return builder;
}

UpdaterBuilder add_installer_arg(UpdaterBuilder builder, std::string arg) {
  builder.installer_args.push_back(std::move(arg));
  return builder;
}

UpdaterBuilder add_program_args(UpdaterBuilder builder, std::vector<std::string> args) {
  for (auto& arg : args) builder.program_args.push_back(std::move(arg));
  return builder;
}

UpdaterBuilder set_on_before_exit(UpdaterBuilder builder, BeforeExitHook hook) {
  builder.on_before_exit = std::make_shared<const BeforeExitHook>(std::move(hook));
  return builder;
}

RecordedExecutable record_running_executable() {
  std::error_code error;
  auto path = std::filesystem::canonical("/proc/self/exe", error);
  if (error) return Error{error.message()};
  return path;
}

UpdaterResult<Updater> build_updater(UpdaterBuilder builder, const RecordedExecutable& executable) {
  std::vector<Url> endpoints = builder.endpoints ? std::move(*builder.endpoints) : builder.config.endpoints;
  if (endpoints.empty()) return updater_error(UpdaterErrorKind::NoEndpoints);
  if (!executable) return updater_error(UpdaterErrorKind::Io, executable.error());
  const std::filesystem::path& path = executable.value();
  // The installer is told this path between double quotes, which it cannot escape.
  if (path.native().find('"') != std::string::npos) {
    return updater_error(UpdaterErrorKind::Io,
                         "the program's path contains a double quote: " + path.native());
  }
  if (!path.has_relative_path()) return updater_error(UpdaterErrorKind::ExtractPathUnknown);

  Updater updater;
  updater.headers = std::move(builder.headers);
  updater.config = std::move(builder.config);
  updater.app_name = std::move(builder.app_name);
  updater.endpoints = std::move(endpoints);
  updater.extract_path = path.parent_path();
  updater.installer_args = std::move(builder.installer_args);
  updater.program_args = std::move(builder.program_args);
  updater.proxy = std::move(builder.proxy);
  updater.target = std::move(builder.target);
  updater.timeout = builder.timeout;
  updater.current_version = std::move(builder.current_version);
  updater.arch = "x86_64";
  updater.version_comparison = std::move(builder.version_comparison);
  updater.on_before_exit = std::move(builder.on_before_exit);
  updater.main_thread_runner =
      std::make_shared<const MainThreadRunner>(std::move(builder.main_thread_runner));
  updater.no_proxy = builder.no_proxy;
  updater.client_hook = std::move(builder.client_hook);
  return updater;
}

}  // namespace nolu::updater
