#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/resource_table.h"
#include "base/result.h"
#include "updater/download_command.h"
#include "updater/install_step.h"
#include "updater/updater_runtime.h"

// The updater plugin's commands `install` (a downloaded package by its id)
// and `download_and_install` (both in one call).
namespace nolu::updater {

/// Starts the program in a session of its own, with the arguments after
/// argv[0] (which is the program), inheriting environment, folder and
/// standard streams and no other descriptor; does not wait. The system's text
/// when it cannot start.
Status spawn_detached(const std::filesystem::path& program, const std::vector<std::string>& args);

/// The update under `update_rid` and the bytes under `bytes_rid`, installed;
/// returns only on failure (the updater's message). Both entries stay.
Result<nlohmann::json> install_command(const UpdaterRuntime& runtime, const CallingDocument& caller,
                                       ResourceId update_rid, ResourceId bytes_rid,
                                       const InstallEnvironment& environment);

/// The download road, then the install step on the verified bytes.
Result<nlohmann::json> download_and_install_command(const UpdaterRuntime& runtime,
                                                    const CallingDocument& caller, ResourceId rid,
                                                    const DownloadOptions& options,
                                                    const DownloadEventSink& send,
                                                    const InstallEnvironment& environment);

}  // namespace nolu::updater
