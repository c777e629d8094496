#include "updater/update_metadata.h"

#include <memory>

namespace nolu::updater {
namespace {

template <class T>
nlohmann::ordered_json value_or_null(const std::optional<T>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json();
}

std::string compact(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

nlohmann::ordered_json update_metadata_json(const UpdateMetadata& metadata) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  object["rid"] = metadata.rid;
  object["currentVersion"] = metadata.current_version;
  object["version"] = metadata.version;
  object["date"] = value_or_null(metadata.date);
  object["body"] = value_or_null(metadata.body);
  object["rawJson"] = metadata.raw_json;
  return object;
}

std::string write_update_metadata(const UpdateMetadata& metadata) {
  return compact(update_metadata_json(metadata));
}

UpdateMetadata keep_found_update(ResourceTable& table, Update update, std::optional<std::string> date) {
  UpdateMetadata metadata;
  metadata.current_version = update.current_version;
  metadata.version = update.version;
  metadata.date = std::move(date);
  metadata.body = update.body;
  metadata.raw_json = update.raw_json;
  metadata.rid = table.add(std::make_shared<Update>(std::move(update)));
  return metadata;
}

std::string write_download_event(const DownloadEvent& event) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  if (const auto* started = std::get_if<DownloadStarted>(&event)) {
    object["event"] = "Started";
    object["data"] = {{"contentLength", value_or_null(started->content_length)}};
  } else if (const auto* progress = std::get_if<DownloadProgress>(&event)) {
    object["event"] = "Progress";
    object["data"] = {{"chunkLength", progress->chunk_length}};
  } else {
    object["event"] = "Finished";
  }
  return compact(object);
}

}  // namespace nolu::updater
