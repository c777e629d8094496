#include "updater/check_command.h"

#include <string>

#include <gtest/gtest.h>

#include "fake_runtime.h"

namespace nolu::updater {
namespace {

using namespace testing_support;
using nlohmann::json;

std::string check_error(FakeRuntime& fake, const json& args) {
  auto reply = check_command(fake.runtime, kMain, args);
  EXPECT_FALSE(reply.ok()) << "the check succeeded";
  return reply.ok() ? std::string() : reply.error();
}

TEST(CheckArguments, a_wrong_type_names_the_argument_and_the_command) {
  const std::pair<const char*, const char*> rows[] = {
      {R"({"timeout":-1})", "invalid args `timeout` for command `check`: "},
      {R"({"timeout":1.5})", "invalid args `timeout` for command `check`: "},
      {R"({"timeout":"5"})", "invalid args `timeout` for command `check`: "},
      {R"({"headers":{"a":"b"}})", "invalid args `headers` for command `check`: "},
      {R"({"headers":[["a"]]})", "invalid args `headers` for command `check`: "},
      {R"({"headers":[["a",1]]})", "invalid args `headers` for command `check`: "},
      {R"({"proxy":7})", "invalid args `proxy` for command `check`: "},
      {R"({"target":false})", "invalid args `target` for command `check`: "},
      {R"({"allowDowngrades":"yes"})", "invalid args `allowDowngrades` for command `check`: "},
      // The first wrong argument in reading order is the one named.
      {R"({"allowDowngrades":1,"timeout":-1})", "invalid args `timeout` for command `check`: "},
  };
  for (const auto& [args, prefix] : rows) {
    auto read = read_check_arguments(json::parse(args));
    ASSERT_FALSE(read.ok()) << args;
    EXPECT_TRUE(read.error().starts_with(prefix)) << args << " -> " << read.error();
  }
}

TEST(CheckArguments, absent_and_null_arguments_are_not_given) {
  for (const char* args :
       {"{}", R"({"headers":null,"timeout":null,"proxy":null,"target":null,"allowDowngrades":null})"}) {
    auto read = read_check_arguments(json::parse(args));
    ASSERT_TRUE(read.ok()) << args;
    EXPECT_FALSE(read.value().headers || read.value().timeout || read.value().proxy || read.value().target ||
                 read.value().allow_downgrades);
  }
}

TEST(CheckCommand, without_arguments_checks_the_configured_endpoints_as_the_state_gives_them) {
  FakeRuntime fake({"https://a.example/m.json", "https://b.example/m.json"});
  fake.http.on("https://a.example/m.json", answer(503));
  fake.http.on("https://b.example/m.json", answer(200, manifest("1.0.4")));
  auto reply = check_command(fake.runtime, kMain, json::object());
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(reply.value(), json(nullptr));
  EXPECT_EQ(fake.http.asked_urls(),
            (std::vector<std::string>{"https://a.example/m.json", "https://b.example/m.json"}));
  EXPECT_EQ(fake.documents.table("main", 1)->size(), 0u) << "no update, no resource";
}

TEST(CheckCommand, headers_replace_by_name_and_bad_ones_fail_with_the_header_texts) {
  FakeRuntime fake;
  fake.http.on("https://u.example/m.json", answer(204));
  ASSERT_TRUE(
      check_command(fake.runtime, kMain, json::parse(R"({"headers":[["X-Trace","1"],["x-trace","2"]]})")));
  EXPECT_EQ(fake.http.asked.at(0).headers.entries, (std::vector<std::pair<std::string, std::string>>{
                                                       {"x-trace", "2"}, {"accept", "application/json"}}));
  EXPECT_EQ(check_error(fake, json::parse(R"({"headers":[["X Trace","1"]]})")), "invalid HTTP header name");
  EXPECT_EQ(check_error(fake, json::parse(R"({"headers":[["X-Trace","a\nb"]]})")),
            "failed to parse header value");
  EXPECT_EQ(check_error(fake, json::parse(R"({"headers":[["bad name","a\nb"]]})")),
            "invalid HTTP header name");
  EXPECT_EQ(fake.http.asked.size(), 1u) << "a bad header must stop the check before any request";
}

TEST(CheckCommand, time_out_proxy_and_target_apply_to_this_call_only) {
  FakeRuntime fake;
  fake.http.on("https://u.example/m.json", answer(200, manifest("1.0.5", "custom")));
  auto reply =
      check_command(fake.runtime, kMain,
                    json::parse(R"({"timeout":1500,"proxy":"http://proxy.example:3128","target":"custom"})"));
  ASSERT_TRUE(reply.ok()) << reply.error();
  const HttpGetRequest& request = fake.http.asked.at(0);
  EXPECT_EQ(request.client.timeout, Duration::from_millis(1500));
  EXPECT_EQ(url_text(*request.client.proxy), "http://proxy.example:3128/");
  auto update = fake.kept("main", reply.value());
  ASSERT_TRUE(update);
  EXPECT_EQ(update->target, "custom");
  EXPECT_FALSE(update->timeout);

  EXPECT_EQ(check_error(fake, json::parse(R"({"proxy":"proxy.example"})")), "relative URL without a base");
  EXPECT_EQ(check_error(fake, json::parse(R"({"proxy":"http://"})")), "empty host");
  // The next call starts from the managed state again.
  fake.http.asked.clear();
  (void)check_command(fake.runtime, kMain, json::object());
  EXPECT_FALSE(fake.http.asked.at(0).client.proxy);
  EXPECT_NE(fake.http.asked.at(0).client.timeout, Duration::from_millis(1500));
}

TEST(CheckCommand, allow_downgrades_accepts_any_other_version) {
  const std::pair<const char*, bool> rows[] = {{"1.0.0", true}, {"1.0.4", false}, {"1.0.4+b7", true}};
  for (const auto& [release, found] : rows) {
    FakeRuntime fake;
    fake.http.on("https://u.example/m.json", answer(200, manifest(release)));
    auto reply = check_command(fake.runtime, kMain, json::parse(R"({"allowDowngrades":true})"));
    ASSERT_TRUE(reply.ok()) << reply.error();
    EXPECT_EQ(reply.value().is_object(), found) << release;
    auto plain = check_command(fake.runtime, kMain, json::parse(R"({"allowDowngrades":false})"));
    EXPECT_EQ(plain.value().is_object(), std::string(release) == "1.0.4+b7") << release;
  }
}

TEST(CheckCommand, a_found_update_is_kept_for_the_calling_document_and_described) {
  FakeRuntime fake;
  fake.http.on("https://u.example/m.json",
               answer(200, manifest("1.0.5", "windows-x86_64", R"("extra":{"k":1},)")));
  auto first = check_command(fake.runtime, kMain, json::object());
  auto second = check_command(fake.runtime, kMain, json::object());
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_NE(first.value()["rid"], second.value()["rid"]);
  EXPECT_EQ(first.value()["currentVersion"], "1.0.4");
  EXPECT_EQ(first.value()["version"], "1.0.5");
  EXPECT_EQ(first.value()["date"], "2026-01-15T08:30:00.25+08:00");
  EXPECT_EQ(first.value()["body"], "Fixes");
  EXPECT_EQ(first.value()["rawJson"]["extra"], json::parse(R"({"k":1})"));
  EXPECT_TRUE(fake.kept("main", first.value()));
  EXPECT_TRUE(fake.kept("main", second.value()));
  EXPECT_FALSE(fake.kept("panel", first.value())) << "another window reached main's update";
  auto update = fake.kept("main", first.value());
  EXPECT_EQ(update->installer_args, std::vector<std::string>{}) << "only check_app_update names the program";
  EXPECT_EQ(update->program_args, (std::vector<std::string>{"/opt/nolu/NoluMoxle", "--installer-locale=en"}));
}

TEST(CheckCommand, a_manifest_without_date_or_notes_gives_nulls) {
  FakeRuntime fake;
  fake.http.on("https://u.example/m.json",
               answer(200, R"({"version":"1.0.5","url":"https://dl.example/p","signature":"c2ln"})"));
  auto reply = check_command(fake.runtime, kMain, json::object());
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(reply.value()["date"], json(nullptr));
  EXPECT_EQ(reply.value()["body"], json(nullptr));
}

TEST(CheckCommand, an_update_for_a_document_that_is_gone_is_dropped) {
  FakeRuntime fake;
  fake.http.on("https://u.example/m.json", answer(200, manifest("1.0.5")));
  EXPECT_EQ(check_command(fake.runtime, CallingDocument{"main", 7}, json::object()).error(),
            "the page that asked for the check is gone");
  EXPECT_EQ(fake.documents.table("main", 1)->size(), 0u);
}

TEST(CheckCommand, build_and_check_failures_reply_the_updaters_message) {
  FakeRuntime no_endpoints(std::vector<std::string>{});
  EXPECT_EQ(check_error(no_endpoints, json::object()), "Updater does not have any endpoints set.");
  FakeRuntime unrecorded;
  unrecorded.runtime.executable = Error{"No such file or directory"};
  EXPECT_EQ(check_error(unrecorded, json::object()), "No such file or directory");
  FakeRuntime failing;
  failing.http.on("https://u.example/m.json", answer(404));
  EXPECT_EQ(check_error(failing, json::object()), "Could not fetch a valid release JSON from the remote");
}

}  // namespace
}  // namespace nolu::updater
