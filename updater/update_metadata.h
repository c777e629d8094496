#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "base/resource_table.h"
#include "updater/update.h"

// The JSON forms the updater hands to the pages: the description of a found
// update and the progress messages of a download.
namespace nolu::updater {

struct UpdateMetadata {
  ResourceId rid = 0;
  std::string current_version;
  std::string version;
  std::optional<std::string> date;
  std::optional<std::string> body;
  nlohmann::json raw_json;
};

/// {rid, currentVersion, version, date, body, rawJson} in this order, every
/// key written, an absent value as null.
nlohmann::ordered_json update_metadata_json(const UpdateMetadata& metadata);
/// The same as compact text.
std::string write_update_metadata(const UpdateMetadata& metadata);

/// Keeps the update in the calling document's table (under a fresh id) and
/// describes it; `date` is the release date as the calling command writes it.
UpdateMetadata keep_found_update(ResourceTable& table, Update update, std::optional<std::string> date);

struct DownloadStarted {
  std::optional<std::uint64_t> content_length;
};
struct DownloadProgress {
  std::uint64_t chunk_length = 0;
};
struct DownloadFinished {};
using DownloadEvent = std::variant<DownloadStarted, DownloadProgress, DownloadFinished>;

/// {"event":"Started","data":{"contentLength":N|null}}, {"event":"Progress",
/// "data":{"chunkLength":N}} or {"event":"Finished"}, as compact text.
std::string write_download_event(const DownloadEvent& event);

}  // namespace nolu::updater
