#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/resource_table.h"
#include "base/result.h"
#include "updater/package_download.h"
#include "updater/updater_runtime.h"

// The updater plugin's command `download`: the package of a found update,
// verified and kept as a resource of the calling document for `install`.
namespace nolu::updater {

/// The verified bytes of a package.
struct DownloadedBytes {
  std::vector<std::uint8_t> bytes;
};

struct DownloadOptions {
  std::optional<std::vector<std::pair<std::string, std::string>>> headers;
  std::optional<std::uint64_t> timeout;  // milliseconds
};

/// A required resource id (an unsigned 32-bit number); the framework's
/// invalid-argument text for `key` of `command` otherwise.
Result<ResourceId> read_resource_id_argument(std::string_view command, const nlohmann::json& args,
                                             std::string_view key);

/// `headers` then `timeout` (absent and null alike), each checked for its JSON form.
Result<DownloadOptions> read_download_options(std::string_view command, const nlohmann::json& args);

/// A copy of the update under `rid` in the caller's table (Framework "The
/// resource id {} is invalid." when there is none), with the options applied.
UpdaterResult<Update> update_copy_for_download(const UpdaterRuntime& runtime, const CallingDocument& caller,
                                               ResourceId rid, const DownloadOptions& options);

/// The download: the id of the new DownloadedBytes, or the updater's message.
Result<nlohmann::json> download_command(const UpdaterRuntime& runtime, const CallingDocument& caller,
                                        ResourceId rid, const DownloadOptions& options,
                                        const DownloadEventSink& send);

}  // namespace nolu::updater
