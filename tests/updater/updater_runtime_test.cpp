#include "updater/updater_runtime.h"

#include <string>

#include <gtest/gtest.h>

#include "fake_runtime.h"

namespace nolu::updater {
namespace {

using namespace testing_support;
using nlohmann::json;

TEST(UpdaterSetUp, a_bad_entry_names_the_plugin_and_the_fault) {
  const std::pair<const char*, const char*> rows[] = {
      {R"({})", "plugins.updater: invalid type: null, expected struct Config"},
      {R"({"updater":{"endpoints":[]}})", "plugins.updater: missing field `pubkey`"},
      {R"({"updater":{"pubkey":"k","endpoints":["http://u.example/m.json"]}})",
       "plugins.updater: The configured updater endpoint must use a secure protocol like `https`."},
      {R"({"updater":{"pubkey":"k","windows":{"installMode":"Passive"}}})",
       "plugins.updater: unknown variant `Passive`, expected one of `basicUi`, `quiet`, `passive`"},
  };
  for (const auto& [plugins, text] : rows) {
    auto state = updater_state_from_plugins(json::parse(plugins), updater_builder_defaults());
    ASSERT_FALSE(state.ok()) << plugins;
    EXPECT_EQ(state.error(), text) << plugins;
  }
}

TEST(UpdaterSetUp, a_good_entry_gives_the_state_with_the_options_applied) {
  const json plugins = json::parse(R"({"deep-link":{},"updater":{"endpoints":["https://u.example/m.json"],
      "pubkey":"configured","windows":{"installMode":"passive"}}})");
  auto plain = updater_state_from_plugins(plugins, updater_builder_defaults());
  ASSERT_TRUE(plain.ok()) << plain.error();
  EXPECT_EQ(plain.value().config.pubkey, "configured");
  EXPECT_EQ(url_text(plain.value().config.endpoints.at(0)), "https://u.example/m.json");

  UpdaterOptions test_build = updater_builder_defaults();
  test_build.pubkey = "the build's own key";
  auto overridden = updater_state_from_plugins(plugins, std::move(test_build));
  ASSERT_TRUE(overridden.ok());
  EXPECT_EQ(overridden.value().config.pubkey, "the build's own key");
}

TEST(CheckAndReply, an_update_is_kept_only_while_the_calling_document_lives) {
  FakeRuntime fake;
  fake.http.on("https://u.example/m.json", answer(200, manifest("1.0.5")));
  const Updater updater = test_updater({"https://u.example/m.json"});
  const ReleaseDateWriter plain = [](const DateTime&) -> UpdaterResult<std::string> {
    return std::string("d");
  };
  auto reply = check_and_reply(fake.runtime, kPanel, updater, plain);
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(reply.value()["date"], "d");
  EXPECT_TRUE(fake.kept("panel", reply.value()));

  fake.documents.begin_document("panel", 2);
  EXPECT_EQ(check_and_reply(fake.runtime, kPanel, updater, plain).error(),
            "the page that asked for the check is gone");
}

TEST(CheckAndReply, a_date_that_cannot_be_written_fails_and_keeps_nothing) {
  FakeRuntime fake;
  fake.http.on("https://u.example/m.json", answer(200, manifest("1.0.5")));
  const ReleaseDateWriter refuse = [](const DateTime&) -> UpdaterResult<std::string> {
    return updater_error(UpdaterErrorKind::DateFormat);
  };
  EXPECT_EQ(check_and_reply(fake.runtime, kMain, test_updater({"https://u.example/m.json"}), refuse).error(),
            "Failed to format date");
  EXPECT_EQ(fake.documents.table("main", 1)->size(), 0u);
}

}  // namespace
}  // namespace nolu::updater
