#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "updater/config.h"
#include "updater/duration.h"
#include "updater/http_client_settings.h"
#include "updater/http_headers.h"
#include "updater/release_manifest.h"
#include "updater/semver.h"
#include "updater/updater_error.h"
#include "updater/url.h"

// One updater per request: the registration options and managed state it
// starts from, the builder its caller adjusts, and the Updater a check runs on.
namespace nolu::updater {

/// Has the application run a one-shot task on its main thread; fails with
/// the framework's error when the event loop takes no more tasks.
using MainThreadRunner = std::function<Status(std::function<void()>)>;
/// Whether a release is an update for the running version.
using VersionComparison = std::function<bool(const Version& current, const RemoteRelease& release)>;
using BeforeExitHook = std::function<void()>;

/// The options the updater component is registered with.
struct UpdaterOptions {
  HeaderMap headers;
  std::vector<std::string> installer_args;  // appended to the configured ones when there are Windows options
  std::optional<std::string> pubkey;        // replaces the configured key
  std::optional<std::string> target;
  std::shared_ptr<const VersionComparison> version_comparison;
};

/// The registration options of this program: all empty.
UpdaterOptions updater_builder_defaults();

/// Managed once at set-up and never changed.
struct UpdaterState {
  Config config;
  std::optional<std::string> target;
  HeaderMap headers;
  std::shared_ptr<const VersionComparison> version_comparison;
};

/// The set-up's record: the options applied to the configuration.
UpdaterState make_updater_state(UpdaterOptions options, Config config);

/// What the application supplies to every builder.
struct UpdaterAppContext {
  std::string app_name;
  Version current_version;
  std::vector<std::string> program_args;  // the process's arguments, program path first
  MainThreadRunner main_thread_runner;    // holds its own handle of the application
  BeforeExitHook before_exit;             // the framework's clean-up before exit; does not end the process
};

struct UpdaterBuilder {
  std::string app_name;
  Version current_version;
  Config config;
  std::shared_ptr<const VersionComparison> version_comparison;
  std::optional<std::string> target;
  std::optional<std::vector<Url>> endpoints;  // absent: the configuration's
  HeaderMap headers;
  std::optional<Duration> timeout;
  std::optional<Url> proxy;
  std::vector<std::string> installer_args;
  std::vector<std::string> program_args;
  std::shared_ptr<const BeforeExitHook> on_before_exit;
  MainThreadRunner main_thread_runner;
  bool no_proxy = false;
  std::shared_ptr<const ClientHook> client_hook;
};

struct Updater {
  HeaderMap headers;
  Config config;
  std::string app_name;
  std::vector<Url> endpoints;  // never empty
  std::filesystem::path extract_path;
  std::vector<std::string> installer_args;
  std::vector<std::string> program_args;
  std::optional<Url> proxy;
  std::optional<std::string> target;  // unresolved: the platform pick resolves it
  std::optional<Duration> timeout;
  Version current_version;
  std::string arch;
  std::shared_ptr<const VersionComparison> version_comparison;
  std::shared_ptr<const BeforeExitHook> on_before_exit;
  std::shared_ptr<const MainThreadRunner> main_thread_runner;
  bool no_proxy = false;
  std::shared_ptr<const ClientHook> client_hook;
};

/// A builder with the application's name, version and runner, the given
/// configuration and its installer arguments; everything else empty.
UpdaterBuilder new_updater_builder(const UpdaterAppContext& app, Config config);

/// A builder from the managed state: its configuration, headers, target and
/// version comparison, the program's arguments and the before-exit hook.
UpdaterBuilder updater_builder_from_state(const UpdaterState& state, const UpdaterAppContext& app);

/// Replaces the endpoints; unless insecure transport is allowed every URL
/// must be https, else InsecureEndpoint and nothing is kept.
UpdaterResult<UpdaterBuilder> set_updater_endpoints(UpdaterBuilder builder, std::vector<Url> endpoints);
UpdaterBuilder set_updater_headers(UpdaterBuilder builder, HeaderMap headers);
/// Sets one header, replacing the values of that name; RequestBuild on a bad name or value.
UpdaterResult<UpdaterBuilder> set_updater_header(UpdaterBuilder builder, std::string_view name,
                                                 std::string_view value);
UpdaterBuilder set_updater_proxy(UpdaterBuilder builder, Url proxy);
UpdaterBuilder add_installer_arg(UpdaterBuilder builder, std::string arg);
UpdaterBuilder add_program_args(UpdaterBuilder builder, std::vector<std::string> args);
UpdaterBuilder set_on_before_exit(UpdaterBuilder builder, BeforeExitHook hook);

/// The executable the program was started from, as recorded at start: its
/// canonical path, or the error that kept it from being read.
using RecordedExecutable = Result<std::filesystem::path>;

/// The canonical path of the running executable, to be recorded once at start.
RecordedExecutable record_running_executable();

/// Builds the Updater: NoEndpoints when the effective list is empty, Io when
/// the executable could not be recorded or its path holds a double quote
/// (the installer command line quotes it unescaped), ExtractPathUnknown when
/// it has no parent folder.
UpdaterResult<Updater> build_updater(UpdaterBuilder builder, const RecordedExecutable& executable);

}  // namespace nolu::updater
