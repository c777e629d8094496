#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "base/resource_table.h"
#include "base/result.h"
#include "updater/updater_runtime.h"

namespace nolu {

/// The installer argument that names the program file an update replaces:
/// /OTAEXE="<path>", the path as recorded when the program started.
std::string installer_exe_argument(const std::string& program_path);

/// The command check_app_update: checks the one manifest address the page
/// names (trimmed, then refused with "更新清单地址为空", "非法更新清单地址" or
/// "非法更新清单地址: " and the URL parser's text before any network use),
/// adds the /OTAEXE= argument, and replies with the found update's metadata
/// (its date in the plain form), kept in the calling document's resources, or
/// null. Other failures reply the updater's message.
Result<nlohmann::ordered_json> check_app_update(const updater::UpdaterRuntime& runtime,
                                                const CallingDocument& caller, const std::string& endpoint);

}  // namespace nolu
