#include "lib/update/check_app_update.h"

#include <string>

#include <gtest/gtest.h>

#include "lib/commands/command_table.h"
#include "lib/commands/fake_command_context.h"
#include "updater/fake_runtime.h"

namespace nolu {
namespace {

using namespace updater::testing_support;
using nlohmann::json;

constexpr const char* kManifestUrl = "https://u.example/m.json";

std::string check_error(FakeRuntime& fake, const std::string& endpoint) {
  auto reply = check_app_update(fake.runtime, kMain, endpoint);
  EXPECT_FALSE(reply.ok()) << endpoint;
  return reply.ok() ? std::string() : reply.error();
}

TEST(CheckAppUpdate, refuses_bad_addresses_before_any_request) {
  const std::pair<std::string, std::string> rows[] = {
      {"", "更新清单地址为空"},
      {" \t\u3000 ", "更新清单地址为空"},
      {"HTTPS://u.example/m.json", "非法更新清单地址"},
      {"ftp://u.example/m.json", "非法更新清单地址"},
      {"https:/u.example/m.json", "非法更新清单地址"},
      {"https://", "非法更新清单地址: empty host"},
      {"https://u.example:65536/m.json", "非法更新清单地址: invalid port number"},
      {"https://u .example/m.json", "非法更新清单地址: invalid domain character"},
      {"http://u.example/m.json", "The configured updater endpoint must use a secure protocol like `https`."},
  };
  for (const auto& [endpoint, text] : rows) {
    FakeRuntime fake;
    EXPECT_EQ(check_error(fake, endpoint), text) << endpoint;
    EXPECT_TRUE(fake.http.asked.empty()) << endpoint;
  }
}

TEST(CheckAppUpdate, checks_only_the_trimmed_endpoint_given) {
  FakeRuntime fake({"https://configured.example/m.json"});
  fake.http.on(kManifestUrl, answer(204));
  auto reply = check_app_update(fake.runtime, kMain, std::string("\u3000 ") + kManifestUrl + " \n");
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(reply.value(), json(nullptr));
  EXPECT_EQ(fake.http.asked_urls(), std::vector<std::string>{kManifestUrl});
}

TEST(CheckAppUpdate, no_newer_release_replies_null_and_keeps_nothing) {
  for (const char* version : {"1.0.4", "1.0.3"}) {
    FakeRuntime fake;
    fake.http.on(kManifestUrl, answer(200, manifest(version)));
    auto reply = check_app_update(fake.runtime, kMain, kManifestUrl);
    ASSERT_TRUE(reply.ok()) << reply.error();
    EXPECT_EQ(reply.value(), json(nullptr)) << version;
    EXPECT_EQ(fake.documents.table("main", 1)->size(), 0u) << version;
  }
}

TEST(CheckAppUpdate, a_found_update_names_the_program_last_and_its_date_in_the_plain_form) {
  updater::WindowsConfig windows;
  windows.installer_args = {"/A", "/B"};
  FakeRuntime fake({"https://configured.example/m.json"}, windows);
  fake.http.on(kManifestUrl, answer(200, manifest("1.0.5")));
  auto first = check_app_update(fake.runtime, kMain, kManifestUrl);
  auto second = check_app_update(fake.runtime, kMain, kManifestUrl);
  ASSERT_TRUE(first.ok()) << first.error();
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_EQ(first.value()["date"], "2026-01-15 8:30:00.25 +08:00:00");
  EXPECT_EQ(first.value()["version"], "1.0.5");
  EXPECT_EQ(first.value()["currentVersion"], "1.0.4");
  EXPECT_NE(first.value()["rid"], second.value()["rid"]);
  for (const nlohmann::ordered_json* reply : {&first.value(), &second.value()}) {
    auto update = fake.kept("main", *reply);
    ASSERT_TRUE(update);
    EXPECT_EQ(update->installer_args,
              (std::vector<std::string>{"/A", "/B", "/OTAEXE=\"/opt/nolu/NoluMoxle\""}));
  }
}

TEST(CheckAppUpdate, the_program_path_comes_from_the_start_and_must_be_quotable) {
  FakeRuntime unrecorded;
  unrecorded.runtime.executable = Error{"No such file or directory"};
  EXPECT_EQ(check_error(unrecorded, kManifestUrl), "No such file or directory");
  FakeRuntime quoted;
  quoted.runtime.executable = std::filesystem::path("/opt/a\"b/NoluMoxle");
  EXPECT_EQ(check_error(quoted, kManifestUrl),
            "the program's path contains a double quote: /opt/a\"b/NoluMoxle");
  EXPECT_TRUE(quoted.http.asked.empty());
}

TEST(CheckAppUpdate, check_failures_reply_the_updaters_message) {
  FakeRuntime fake;
  fake.http.on(kManifestUrl, answer(200, manifest("1.0.5", "linux-x86_64")));
  EXPECT_EQ(
      check_error(fake, kManifestUrl),
      "None of the fallback platforms `[\"windows-x86_64\"]` were found in the response `platforms` object");
}

// The command row: the caller's document decides where the update is kept.
TEST(CheckAppUpdateCommand, keeps_the_update_in_the_calling_windows_document) {
  FakeRuntime fake;
  fake.http.on(kManifestUrl, answer(200, manifest("1.0.5")));
  auto context = std::make_shared<testing_support::FakeCommandContext>();
  context->states[std::type_index(typeid(updater::UpdaterRuntime))] =
      std::shared_ptr<updater::UpdaterRuntime>(&fake.runtime, [](auto*) {});
  const CommandRow* row = find_command("check_app_update");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->run, RunMode::async);

  auto from_panel = run_command(*row, json{{"endpoint", kManifestUrl}}, *context, kPanel);
  ASSERT_TRUE(from_panel.ok()) << from_panel.error();
  EXPECT_TRUE(fake.kept("panel", from_panel.value()));
  EXPECT_FALSE(fake.kept("main", from_panel.value()));
  // The page receives the metadata's keys in their fixed order.
  std::vector<std::string> keys;
  for (const auto& [key, value] : from_panel.value().items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"rid", "currentVersion", "version", "date", "body", "rawJson"}));

  auto missing = run_command(*row, json::object(), *context, kMain);
  EXPECT_EQ(missing.error(), "command check_app_update missing required key endpoint");
  auto wrong = run_command(*row, json{{"endpoint", 5}}, *context, kMain);
  EXPECT_TRUE(wrong.error().starts_with("invalid args `endpoint` for command `check_app_update`: "))
      << wrong.error();
}

}  // namespace
}  // namespace nolu
