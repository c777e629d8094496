#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/resource_table.h"
#include "base/result.h"
#include "updater/package_download.h"
#include "updater/update.h"
#include "updater/update_check.h"
#include "updater/updater_builder.h"

namespace nolu::updater {

/// What the updater's commands take from the running application; made once
/// at set-up and only read afterwards.
struct UpdaterRuntime {
  std::shared_ptr<const UpdaterState> state;
  UpdaterAppContext app;
  RecordedExecutable executable = Error{"the running program was not recorded"};
  CheckEnvironment check;
  DownloadEnvironment download;
  /// The resource table of the document that called; null once it is gone.
  std::function<std::shared_ptr<ResourceTable>(const CallingDocument&)> resources;
};

/// The set-up's state from the configuration's plugin settings: the entry
/// "updater" read as a Config, with the registration options applied. A
/// missing or unreadable entry fails with "plugins.updater: " and the reason.
Result<UpdaterState> updater_state_from_plugins(const nlohmann::json& plugins, UpdaterOptions options);

/// How a command writes the release date of the update it found.
using ReleaseDateWriter = std::function<UpdaterResult<std::string>(const DateTime&)>;

/// Runs the check on the updater and replies as both check commands do: null
/// without an update; else the update kept as a resource of the calling
/// document and described, its date written by `write_date`. A failure
/// replies the updater's message.
Result<nlohmann::ordered_json> check_and_reply(const UpdaterRuntime& runtime, const CallingDocument& caller,
                                               const Updater& updater, const ReleaseDateWriter& write_date);

}  // namespace nolu::updater
