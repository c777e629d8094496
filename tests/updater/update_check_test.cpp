#include "updater/update_check.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_http.h"

namespace nolu::updater {
namespace {

using namespace testing_support;

struct LogLine {
  LogLevel level;
  std::string text;
};

struct Check {
  FakeHttp http;
  std::vector<LogLine> log;
  CheckEnvironment environment;

  Check() {
    environment.http_get = http.get();
    environment.log.write = [this](LogLevel level, std::string_view text) {
      log.push_back({level, std::string(text)});
    };
  }

  UpdaterResult<std::optional<Update>> run(const Updater& updater) {
    return updater_check(updater, environment);
  }

  std::string error(const Updater& updater) {
    auto result = run(updater);
    EXPECT_FALSE(result.ok()) << "the check did not fail";
    return result.ok() ? std::string() : format_updater_error(result.error());
  }

  bool logged(LogLevel level, const std::string& text) const {
    for (const auto& line : log)
      if (line.level == level && line.text == text) return true;
    return false;
  }
};

TEST(EndpointTemplates, path_templates_are_met_encoded_and_query_templates_plain) {
  Check check;
  Updater updater =
      test_updater({"https://u.example/{{target}}/{{arch}}/{{current_version}}/"
                    "m.json?kind={{bundle_type}}&v={{current_version}}"});
  check.http.on("https://u.example/windows/x86_64/1.2.3/m.json?kind=unknown&v=1.2.3", answer(204));
  updater.current_version = parse_version("1.2.3").value();
  ASSERT_TRUE(check.run(updater));
  EXPECT_EQ(check.http.asked_urls(),
            std::vector<std::string>{"https://u.example/windows/x86_64/1.2.3/m.json?kind=unknown&v=1.2.3"});
}

TEST(EndpointTemplates, fill_in_the_values_of_the_updater) {
  struct Row {
    const char* version;
    std::optional<std::string> target;
    std::optional<PackageKind> kind;
    const char* asked;
  };
  const Row rows[] = {
      {"1.2.3+7", std::nullopt, std::nullopt, "https://u.example/1.2.3%2B7/windows?v=1.2.3%2B7&b=unknown"},
      {"1.0.0-beta.2", std::string("linux-x86_64"), PackageKind::deb,
       "https://u.example/1.0.0-beta.2/linux-x86_64?v=1.0.0-beta.2&b=deb"},
  };
  for (const Row& row : rows) {
    Check check;
    check.environment.package_kind = row.kind;
    Updater updater = test_updater(
        {"https://u.example/{{current_version}}/{{target}}?v={{current_version}}&b={{bundle_type}}"});
    updater.current_version = parse_version(row.version).value();
    updater.target = row.target;
    check.http.on(row.asked, answer(204));
    ASSERT_TRUE(check.run(updater)) << row.asked;
    EXPECT_EQ(check.http.asked_urls(), std::vector<std::string>{row.asked});
  }
  EXPECT_EQ(encode_template_version(parse_version("1.0.0-a.1+b.2").value()), "1.0.0-a.1%2Bb.2");
}

TEST(EndpointTemplates, a_url_that_no_longer_parses_ends_the_check_before_later_endpoints) {
  Check check;
  Updater updater = test_updater({"https://{{target}}.example/m.json", "https://second.example/m.json"});
  updater.target = "bad host";
  EXPECT_EQ(check.error(updater), "invalid domain character");
  EXPECT_TRUE(check.http.asked.empty());
}

TEST(CheckRequest, carries_accept_user_agent_tls_switches_and_the_time_limit) {
  Check check;
  Updater updater = test_updater({"https://u.example/m.json"});
  updater.config.dangerous_accept_invalid_hostnames = true;
  updater.proxy = url("http://proxy.example:3128/");
  check.environment.extra_ca_pem = "PEM";
  check.http.on("https://u.example/m.json", answer(204));
  ASSERT_TRUE(check.run(updater));
  ASSERT_EQ(check.http.asked.size(), 1u);
  const HttpGetRequest& request = check.http.asked[0];
  EXPECT_EQ(request.headers.entries,
            (std::vector<std::pair<std::string, std::string>>{{"accept", "application/json"}}));
  EXPECT_EQ(request.client.user_agent, "NoluMoxle-updater/1.0.4");
  EXPECT_FALSE(request.client.accept_invalid_certs);
  EXPECT_TRUE(request.client.accept_invalid_hostnames);
  EXPECT_EQ(url_text(*request.client.proxy), "http://proxy.example:3128/");
  EXPECT_FALSE(request.allow_plain_http);
  EXPECT_EQ(request.extra_ca_pem, "PEM");
  ASSERT_TRUE(request.client.timeout);
  // Without a time-out of its own the check has its total limit, never none.
  EXPECT_LE(request.client.timeout->seconds, 30u);
  EXPECT_GT(request.client.timeout->seconds * 1000 + request.client.timeout->nanoseconds / 1'000'000,
            29'000u);
  EXPECT_TRUE(check.logged(LogLevel::debug, "checking for updates https://u.example/m.json"));
  EXPECT_TRUE(check.logged(LogLevel::debug, "using proxy http://proxy.example:3128/"));
}

TEST(CheckRequest, a_callers_accept_header_and_time_out_are_kept) {
  Check check;
  Updater updater = test_updater({"https://u.example/m.json"});
  updater.headers.entries = {{"accept", "text/plain"}, {"x-trace", "1"}};
  updater.timeout = Duration::from_millis(1500);
  check.http.on("https://u.example/m.json", answer(200, manifest("1.0.5")));
  auto result = check.run(updater);
  ASSERT_TRUE(result.ok());
  ASSERT_TRUE(result.value());
  EXPECT_EQ(check.http.asked[0].headers, updater.headers);
  EXPECT_EQ(check.http.asked[0].client.timeout, Duration::from_millis(1500));
  EXPECT_EQ(result.value()->headers, updater.headers);
  EXPECT_FALSE(result.value()->timeout) << "an update never carries the check's time-out";
}

TEST(CheckRequest, an_updater_without_a_time_out_gets_none_once_its_limit_is_used_up) {
  Check check;
  check.environment.default_time_limit = std::chrono::milliseconds(0);
  Updater updater = test_updater({"https://u.example/m.json"});
  EXPECT_EQ(check.error(updater),
            "error sending request for url (https://u.example/m.json): the check's time limit is used up");
  EXPECT_TRUE(check.http.asked.empty());
}

// What a row of endpoints answers, in order, and how the check ends.
struct EndpointRow {
  const char* name;
  std::vector<HttpOutcome> answers;
  std::string error;  // empty: no error
  std::optional<std::string> version;
  std::size_t asked;
};

TEST(EndpointLoop, every_outcome_ends_the_endpoint_or_the_check_as_it_should) {
  const std::string refused =
      "error sending request for url (https://0.example/m.json): Couldn't connect to server";
  const std::string not_manifest = "missing field `version`";
  const EndpointRow rows[] = {
      {"500 then a manifest", {answer(500), answer(200, manifest("1.0.5"))}, "", "1.0.5", 2},
      {"no connection then 404", {request_failure(refused), answer(404)}, refused, std::nullopt, 2},
      {"no manifest then no connection",
       {answer(200, R"({"name_of":"x"})"), request_failure(refused)},
       refused,
       std::nullopt,
       2},
      {"no connection then no manifest",
       {request_failure(refused), answer(200, "{}")},
       not_manifest,
       std::nullopt,
       2},
      {"503 everywhere",
       {answer(503), answer(503)},
       "Could not fetch a valid release JSON from the remote",
       std::nullopt,
       2},
      {"200 not JSON",
       {answer(200, "<html>"), answer(200, manifest("1.0.5"))},
       "error decoding the response body: ",
       std::nullopt,
       1},
      {"body unreadable",
       {body_failure(200, "error reading the response body: it is larger than 1048576 bytes"),
        answer(200, manifest("1.0.5"))},
       "error reading the response body: it is larger than 1048576 bytes",
       std::nullopt,
       1},
      {"204 after a failure",
       {request_failure(refused), answer(204), answer(200, manifest("1.0.5"))},
       "",
       std::nullopt,
       2},
      {"a manifest clears the earlier failure",
       {request_failure(refused), answer(200, manifest("1.0.5"))},
       "",
       "1.0.5",
       2},
      {"a later status keeps the earlier failure",
       {request_failure(refused), answer(502)},
       refused,
       std::nullopt,
       2},
  };
  for (const EndpointRow& row : rows) {
    Check check;
    std::vector<std::string> endpoints;
    for (std::size_t i = 0; i < row.answers.size(); ++i) {
      endpoints.push_back("https://" + std::to_string(i) + ".example/m.json");
      check.http.on(endpoints.back(), row.answers[i]);
    }
    auto result = check.run(test_updater(endpoints));
    EXPECT_EQ(check.http.asked.size(), row.asked) << row.name;
    if (!row.error.empty()) {
      ASSERT_FALSE(result.ok()) << row.name;
      EXPECT_TRUE(format_updater_error(result.error()).starts_with(row.error))
          << row.name << ": " << format_updater_error(result.error());
      continue;
    }
    ASSERT_TRUE(result.ok()) << row.name << ": " << format_updater_error(result.error());
    ASSERT_EQ(result.value().has_value(), row.version.has_value()) << row.name;
    if (row.version) EXPECT_EQ(result.value()->version, *row.version) << row.name;
  }
}

TEST(EndpointLoop, logs_each_endpoint_failure_at_error_level) {
  Check check;
  check.http.on("https://a.example/m.json", answer(500));
  check.http.on("https://b.example/m.json", answer(200, "[]"));
  (void)check.error(
      test_updater({"https://a.example/m.json", "https://b.example/m.json", "https://c.example/m.json"}));
  EXPECT_TRUE(check.logged(LogLevel::error, "update endpoint did not respond with a successful status code"));
  EXPECT_TRUE(check.logged(LogLevel::error,
                           "failed to deserialize update response: invalid length 0, expected struct "
                           "InnerRemoteRelease with 6 elements"));
  EXPECT_TRUE(
      check.logged(LogLevel::error,
                   "failed to check for updates: error sending request for url (https://c.example/m.json): "
                   "Couldn't connect to server"));
}

TEST(UpdateDecision, newer_versions_only_unless_the_comparison_decides) {
  struct Row {
    const char* current;
    const char* release;
    bool with_comparison;
    bool update;
  };
  const Row rows[] = {
      {"1.0.4", "1.0.4", false, false},    {"1.0.4", "1.0.3", false, false},
      {"1.0.4", "1.0.5", false, true},     {"1.0.0-beta.2", "1.0.0", false, true},
      {"1.0.0+1", "1.0.0+2", false, true}, {"1.0.0", "0.9.9", false, false},
      {"1.0.0", "0.9.9", true, true},
  };
  for (const Row& row : rows) {
    Check check;
    Updater updater = test_updater({"https://u.example/m.json"}, row.current);
    if (row.with_comparison)
      updater.version_comparison = std::make_shared<const VersionComparison>(
          [](const Version&, const RemoteRelease&) { return true; });
    check.http.on("https://u.example/m.json", answer(200, manifest(row.release)));
    auto result = check.run(updater);
    ASSERT_TRUE(result.ok()) << row.release;
    EXPECT_EQ(result.value().has_value(), row.update) << row.current << " -> " << row.release;
  }
}

TEST(UpdateDecision, a_release_without_a_package_for_this_build_fails_even_when_not_newer) {
  for (const char* version : {"1.0.4", "1.0.5"}) {
    Check check;
    check.http.on("https://u.example/m.json", answer(200, manifest(version, "linux-x86_64")));
    EXPECT_EQ(
        check.error(test_updater({"https://u.example/m.json"})),
        "None of the fallback platforms `[\"windows-x86_64\"]` were found in the response `platforms` object")
        << version;
  }
}

TEST(FoundUpdate, carries_the_release_the_package_and_the_updaters_settings) {
  Check check;
  Updater updater = test_updater({"https://u.example/m.json"});
  updater.installer_args = {"/P", "/OTAEXE=\"/opt/nolu/NoluMoxle\""};
  updater.program_args = {"/opt/nolu/NoluMoxle"};
  updater.on_before_exit = std::make_shared<const BeforeExitHook>([] {});
  check.http.on("https://u.example/m.json",
                answer(200, manifest("1.0.5", "windows-x86_64", R"("force_manual_download":false,)")));
  auto result = check.run(updater);
  ASSERT_TRUE(result.ok());
  ASSERT_TRUE(result.value());
  const Update& update = *result.value();
  EXPECT_EQ(update.current_version, "1.0.4");
  EXPECT_EQ(update.version, "1.0.5");
  EXPECT_EQ(update.body, "Fixes");
  ASSERT_TRUE(update.date);
  EXPECT_EQ(write_rfc3339(*update.date).value(), "2026-01-15T08:30:00.25+08:00");
  EXPECT_EQ(update.target, "windows");
  EXPECT_EQ(url_text(update.download_url), "https://dl.example/1.0.5.exe");
  EXPECT_EQ(update.signature, "c2ln");
  EXPECT_EQ(update.raw_json,
            nlohmann::json::parse(manifest("1.0.5", "windows-x86_64", R"("force_manual_download":false,)")));
  EXPECT_EQ(update.installer_args, updater.installer_args);
  EXPECT_EQ(update.program_args, updater.program_args);
  EXPECT_EQ(update.on_before_exit, updater.on_before_exit);
  EXPECT_EQ(update.main_thread_runner, updater.main_thread_runner);
  EXPECT_EQ(update.config, updater.config);
  EXPECT_EQ(update.app_name, "Nolu Moxle");
  EXPECT_EQ(update.extract_path, "/opt/nolu");
  EXPECT_TRUE(check.logged(LogLevel::debug, "Searching for updater target 'windows-x86_64' in release data"));
}

TEST(FoundUpdate, a_copy_is_independent_of_the_kept_record) {
  Check check;
  check.http.on("https://u.example/m.json", answer(200, manifest("1.0.5")));
  Update kept = *check.run(test_updater({"https://u.example/m.json"})).value();
  Update copy = clone_update(kept);
  copy.headers.entries.emplace_back("x-download", "1");
  copy.timeout = Duration::from_millis(10);
  copy.raw_json["version"] = "9.9.9";
  EXPECT_TRUE(kept.headers.entries.empty());
  EXPECT_FALSE(kept.timeout);
  EXPECT_EQ(kept.raw_json["version"], "1.0.5");
  EXPECT_EQ(copy.main_thread_runner, kept.main_thread_runner) << "the hooks are shared, not copied";
}

}  // namespace
}  // namespace nolu::updater
