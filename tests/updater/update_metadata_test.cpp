#include "updater/update_metadata.h"

#include <string>

#include <gtest/gtest.h>

namespace nolu::updater {
namespace {

TEST(UpdateMetadata, writes_every_key_in_order_with_null_for_the_absent) {
  UpdateMetadata metadata;
  metadata.rid = 4294967295u;
  metadata.current_version = "1.0.4";
  metadata.version = "1.0.5";
  metadata.raw_json = nlohmann::json::parse(R"({"version":"1.0.5","z":[1,"\u00e9"]})");
  EXPECT_EQ(write_update_metadata(metadata),
            R"({"rid":4294967295,"currentVersion":"1.0.4","version":"1.0.5","date":null,"body":null,)"
            R"("rawJson":{"version":"1.0.5","z":[1,"é"]}})");

  metadata.date = "2026-01-15 8:30:00.25 +08:00:00";
  metadata.body = "line 1\n\"quoted\"";
  EXPECT_EQ(
      write_update_metadata(metadata),
      R"({"rid":4294967295,"currentVersion":"1.0.4","version":"1.0.5","date":"2026-01-15 8:30:00.25 +08:00:00",)"
      R"("body":"line 1\n\"quoted\"","rawJson":{"version":"1.0.5","z":[1,"é"]}})");
}

TEST(UpdateMetadata, a_kept_update_is_found_under_the_id_it_is_described_by) {
  ResourceTable table;
  Update update;
  update.current_version = "1.0.4";
  update.version = "1.0.5";
  update.body = "notes";
  update.raw_json = {{"version", "1.0.5"}};
  const UpdateMetadata first = keep_found_update(table, update, "2026-01-15T08:30:00Z");
  const UpdateMetadata second = keep_found_update(table, update, std::nullopt);

  EXPECT_NE(first.rid, second.rid);
  EXPECT_EQ(first.date, "2026-01-15T08:30:00Z");
  EXPECT_EQ(first.body, "notes");
  EXPECT_EQ(first.raw_json, update.raw_json);
  EXPECT_FALSE(second.date);
  auto kept = table.get<Update>(first.rid);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept.value()->version, "1.0.5");
  EXPECT_TRUE(table.get<Update>(second.rid));
}

TEST(DownloadEvent, writes_each_variant_compactly) {
  const std::pair<DownloadEvent, const char*> rows[] = {
      {DownloadStarted{1234}, R"({"event":"Started","data":{"contentLength":1234}})"},
      {DownloadStarted{std::nullopt}, R"({"event":"Started","data":{"contentLength":null}})"},
      {DownloadStarted{18446744073709551615ull},
       R"({"event":"Started","data":{"contentLength":18446744073709551615}})"},
      {DownloadProgress{0}, R"({"event":"Progress","data":{"chunkLength":0}})"},
      {DownloadProgress{65536}, R"({"event":"Progress","data":{"chunkLength":65536}})"},
      {DownloadFinished{}, R"({"event":"Finished"})"},
  };
  for (const auto& [event, text] : rows) EXPECT_EQ(write_download_event(event), text);
}

}  // namespace
}  // namespace nolu::updater
