// The update check with libcurl against the local stand-in over HTTPS, with
// the build's test keys: the stand-in's certificate comes from the build's
// test CA, and it signs its releases with the build's update key.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "fake_http.h"
#include "standin_process.h"
#include "updater/build_trust.h"
#include "updater/package_download.h"
#include "updater/signature.h"
#include "updater/update_check.h"

using namespace std::chrono_literals;

namespace nolu::updater {
namespace {

using namespace testing_support;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

class HttpsCheck : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    http_global_init();
    standin_ = new StandinProcess(NOLU_TEST_KEYS_DIR);
  }
  static void TearDownTestSuite() {
    delete standin_;
    standin_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(standin_->running()) << "the stand-in did not start (node, tools/standin, "
                                     << NOLU_TEST_KEYS_DIR << ")";
    standin_->control("reset", nlohmann::json::object());
    environment_.extra_ca_pem = std::string(build_trusted_certificates());
  }

  static StandinProcess& standin() { return *standin_; }

  UpdaterResult<std::optional<Update>> check(Updater updater) { return updater_check(updater, environment_); }
  UpdaterResult<std::optional<Update>> check() { return check(test_updater({standin().manifest_url()})); }

  std::string check_error(Updater updater) {
    auto result = check(std::move(updater));
    EXPECT_FALSE(result.ok()) << "the check succeeded";
    return result.ok() ? std::string() : format_updater_error(result.error());
  }
  std::string check_error() { return check_error(test_updater({standin().manifest_url()})); }

  static void publish(const nlohmann::json& release) { standin().control("update-release", release); }
  static void manifest_mode(const std::string& mode, int hops = 1) {
    standin().control("update-manifest", {{"mode", mode}, {"hops", hops}});
  }
  static nlohmann::json requests() { return standin().control("update-requests"); }

  CheckEnvironment environment_;

 private:
  static StandinProcess* standin_;
};

StandinProcess* HttpsCheck::standin_ = nullptr;

TEST_F(HttpsCheck, an_equal_or_older_release_is_no_update_after_one_json_request) {
  auto same = check();
  ASSERT_TRUE(same.ok()) << format_updater_error(same.error());
  EXPECT_FALSE(same.value());
  publish({{"version", "1.0.3"}});
  auto older = check();
  ASSERT_TRUE(older.ok()) << format_updater_error(older.error());
  EXPECT_FALSE(older.value());

  const nlohmann::json log = requests();
  ASSERT_EQ(log.size(), 2u);
  for (const auto& request : log) {
    EXPECT_EQ(request["method"], "GET");
    EXPECT_EQ(request["path"], "/update/latest.json");
    EXPECT_EQ(request["accept"], "application/json");
    EXPECT_EQ(request["userAgent"], "NoluMoxle-updater/1.0.4");
  }
}

TEST_F(HttpsCheck, templates_are_filled_in_path_and_query) {
  const std::string endpoint =
      standin().tls_origin() +
      "/update/{{target}}/{{arch}}/latest.json?v={{current_version}}&b={{bundle_type}}";
  Updater updater = test_updater({endpoint}, "1.2.3+7");
  auto result = check(updater);
  ASSERT_TRUE(result.ok()) << format_updater_error(result.error());
  const nlohmann::json log = requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0]["path"], "/update/windows/x86_64/latest.json");
  EXPECT_EQ(log[0]["query"], "?v=1.2.3%2B7&b=unknown");
}

TEST_F(HttpsCheck, an_endpoint_that_cannot_be_reached_leaves_the_next_one_to_answer) {
  publish({{"version", "1.0.5"}});
  auto found = check(test_updater({"https://127.0.0.1:1/update/latest.json", standin().manifest_url()}));
  ASSERT_TRUE(found.ok()) << format_updater_error(found.error());
  ASSERT_TRUE(found.value());
  EXPECT_EQ(found.value()->version, "1.0.5");
  EXPECT_EQ(requests().size(), 1u);
}

TEST_F(HttpsCheck, a_newer_release_is_found_and_its_package_verifies_with_the_builds_key) {
  for (const bool legacy : {false, true}) {
    publish({{"version", "1.0.5"}, {"notes", "Better"}, {"legacy", legacy}, {"package", "package bytes"}});
    auto found = check();
    ASSERT_TRUE(found.ok()) << format_updater_error(found.error());
    ASSERT_TRUE(found.value());
    const Update& update = *found.value();
    EXPECT_EQ(update.version, "1.0.5");
    EXPECT_EQ(update.body, "Better");
    EXPECT_EQ(url_text(update.download_url), standin().tls_origin() + "/update/packages/1.0.5");

    HttpGetRequest download;
    download.url = update.download_url;
    download.extra_ca_pem = environment_.extra_ca_pem;
    auto package = curl_http_get(download);
    ASSERT_TRUE(package.ok()) << package.error();
    ASSERT_TRUE(package.value().body.ok());
    const std::string& bytes = package.value().body.value();
    EXPECT_EQ(bytes, "package bytes");
    auto verified =
        verify_release_package({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                               ReleaseSignature(update.signature),
                               UpdatePublicKey(build_update_public_key().value()), update.version);
    EXPECT_TRUE(verified.ok()) << (legacy ? "Ed: " : "ED: ") << format_updater_error(verified.error());
  }
}

TEST_F(HttpsCheck, the_signature_controls_give_the_verifiers_refusals) {
  const std::pair<const char*, const char*> rows[] = {
      {"tampered", "The signature verification failed"},
      {"comment-changed", "The signature verification failed"},
      {"other-key", "The signature was created with a different key than the one provided"},
      {"truncated", "Invalid encoding in minisign data"},
      {"other-version", "The signature does not belong to release 1.0.5"},
  };
  const std::string package = "package bytes";
  for (const auto& [mode, text] : rows) {
    standin().control("update-signature", {{"mode", mode}});
    publish({{"version", "1.0.5"}, {"package", package}});
    auto found = check();
    ASSERT_TRUE(found.ok() && found.value()) << mode;
    auto verified =
        verify_release_package({reinterpret_cast<const std::uint8_t*>(package.data()), package.size()},
                               ReleaseSignature(found.value()->signature),
                               UpdatePublicKey(build_update_public_key().value()), "1.0.5");
    ASSERT_FALSE(verified.ok()) << mode;
    EXPECT_EQ(format_updater_error(verified.error()), text) << mode;
  }
}

TEST_F(HttpsCheck, a_release_only_for_linux_fails_even_when_not_newer) {
  publish({{"platforms", {{"linux-x86_64", nlohmann::json::object()}}}});
  EXPECT_EQ(
      check_error(),
      "None of the fallback platforms `[\"windows-x86_64\"]` were found in the response `platforms` object");
}

TEST_F(HttpsCheck, manifest_faults_end_the_check_as_the_outcome_table_says) {
  const std::pair<const char*, const char*> rows[] = {
      {"500", "Could not fetch a valid release JSON from the remote"},
      {"not-json", "error decoding the response body: "},
      {"2mib", "error reading the response body: it is larger than 1048576 bytes"},
      {"2mib-chunked", "error reading the response body: it is larger than 1048576 bytes"},
  };
  for (const auto& [mode, text] : rows) {
    manifest_mode(mode);
    const std::string error = check_error();
    EXPECT_TRUE(error.starts_with(text)) << mode << ": " << error;
  }
  manifest_mode("204");
  auto none = check();
  ASSERT_TRUE(none.ok()) << format_updater_error(none.error());
  EXPECT_FALSE(none.value());
}

TEST_F(HttpsCheck, a_slow_body_fails_at_the_time_limit) {
  manifest_mode("slow");
  // Long enough for the TLS handshake with the stand-in on a busy machine, so
  // the limit falls on the body.
  Updater limited = test_updater({standin().manifest_url()});
  limited.timeout = Duration::from_millis(3000);
  environment_.default_time_limit = std::chrono::milliseconds(3000);
  for (const bool own_limit : {true, false}) {
    const auto started = Clock::now();
    const std::string error = check_error(own_limit ? limited : test_updater({standin().manifest_url()}));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
    EXPECT_TRUE(error.starts_with("error reading the response body: Operation timed out")) << error;
    EXPECT_GE(took, 2900) << "ended before its limit";
    EXPECT_LT(took, 15000) << "outlived its limit";
  }
}

TEST_F(HttpsCheck, redirects_stay_within_the_origin_and_within_five) {
  manifest_mode("redirect-localhost");
  EXPECT_NE(check_error().find("refused: it leaves the origin"), std::string::npos);
  manifest_mode("redirect-http");
  EXPECT_NE(check_error().find("refused: it leaves https"), std::string::npos);
  for (const auto& request : requests())
    EXPECT_FALSE(request["host"].get<std::string>().starts_with("localhost"))
        << "something was asked of localhost";

  manifest_mode("hops", 5);
  auto five = check();
  EXPECT_TRUE(five.ok()) << format_updater_error(five.error());
  manifest_mode("hops", 6);
  EXPECT_NE(check_error().find("too many redirects (more than 5)"), std::string::npos);
}

TEST_F(HttpsCheck, a_certificate_of_another_ca_is_refused) {
  const fs::path other = fs::temp_directory_path() / ("nolu-other-ca-" + std::to_string(::getpid()));
  ASSERT_EQ(std::system(("'" + std::string(NOLU_MAKE_TEST_KEYS) + "' '" + other.string() + "'").c_str()), 0);
  {
    StandinProcess foreign(other.string());
    ASSERT_TRUE(foreign.running());
    const std::string error = check_error(test_updater({foreign.manifest_url()}));
    EXPECT_NE(error.find("SSL certificate problem"), std::string::npos) << error;
    EXPECT_TRUE(foreign.control("update-requests").empty());
  }
  fs::remove_all(other);
}

TEST_F(HttpsCheck, a_zero_time_out_fails_at_once_without_a_request) {
  Updater updater = test_updater({standin().manifest_url()});
  updater.timeout = Duration{};
  const auto started = Clock::now();
  EXPECT_NE(check_error(updater).find("the time limit is zero"), std::string::npos);
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count(), 1000);
  EXPECT_TRUE(requests().empty());
}

TEST_F(HttpsCheck, a_proxy_of_the_environment_is_not_used) {
  for (const char* name : {"https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
    setenv(name, "http://127.0.0.1:9", 1);
  auto result = check();
  for (const char* name : {"https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) unsetenv(name);
  EXPECT_TRUE(result.ok()) << format_updater_error(result.error());
}


// The package stream against the stand-in: a host that takes the request and
// never answers, redirect chains that reach https, limits too long for libcurl.
constexpr std::uint64_t kHugeMillis[] = {std::uint64_t{1} << 63, UINT64_MAX};

PackageStreamRequest stream_request_for(const std::string& address) {
  PackageStreamRequest request;
  request.url = url(address);
  request.extra_ca_pem = std::string(build_trusted_certificates());
  return request;
}

struct Received {
  PackageStreamOutcome outcome;
  std::string body;
  Clock::duration took{};
};

Received stream(const PackageStreamRequest& request) {
  Received received;
  const Clock::time_point start = Clock::now();
  received.outcome = curl_package_stream(
      request, [](const PackageStreamHead& head) { return head.status == 200; },
      [&](std::string_view chunk) {
        received.body.append(chunk);
        return true;
      });
  received.took = Clock::now() - start;
  return received;
}

TEST_F(HttpsCheck, a_server_that_never_answers_ends_the_download_at_the_stall_limit_and_a_retry_works) {
  publish({{"version", "1.0.5"}, {"package", "package bytes"}});
  const std::string package = standin().tls_origin() + "/update/packages/1.0.5";
  std::vector<std::optional<Duration>> limits = {std::nullopt, Duration::from_millis(600'000)};
  for (std::uint64_t huge : kHugeMillis) limits.push_back(Duration::from_millis(huge));
  for (const auto& limit : limits) {
    SCOPED_TRACE(limit ? std::to_string(limit->seconds) + " s" : "no limit of the call");
    standin().control("update-package", {{"mode", "silent"}});
    PackageStreamRequest silent = stream_request_for(package);
    silent.client.timeout = limit;
    silent.stall_limit = 1000ms;
    const Received ended = stream(silent);
    EXPECT_FALSE(ended.outcome.head_arrived);
    ASSERT_TRUE(ended.outcome.error);
    EXPECT_EQ(*ended.outcome.error,
              "error sending request for url (" + package + "): operation timed out: no data for 1 s");
    EXPECT_GE(ended.took, 1000ms);
    EXPECT_LT(ended.took, 10s);

    standin().control("update-package", {{"mode", "drip"}});
    const Received retried = stream(silent);
    EXPECT_FALSE(retried.outcome.error) << retried.outcome.error.value_or("");
    EXPECT_EQ(retried.body, "package bytes");
  }
}

TEST_F(HttpsCheck, a_chain_that_reached_https_never_goes_back_to_plain_http) {
  publish({{"version", "1.0.5"}});
  const std::string start = standin().origin() + "/update/to-tls";
  PackageStreamRequest chain = stream_request_for(start);
  chain.allow_plain_http = true;

  const Received up = stream(chain);
  EXPECT_FALSE(up.outcome.error) << up.outcome.error.value_or("");
  EXPECT_NE(up.body.find("\"version\":\"1.0.5\""), std::string::npos) << up.body;

  standin().control("update-manifest", {{"mode", "redirect-http"}});
  const Received back = stream(chain);
  EXPECT_FALSE(back.outcome.head_arrived);
  ASSERT_TRUE(back.outcome.error);
  EXPECT_EQ(*back.outcome.error, "error sending request for url (" + start + "): redirect to " +
                                     standin().origin() + "/update/latest.json refused: it leaves https");
  EXPECT_EQ(back.body, "");
}

TEST_F(HttpsCheck, a_check_with_a_time_limit_beyond_the_millisecond_count_still_checks) {
  publish({{"version", "1.0.5"}});
  for (std::uint64_t huge : kHugeMillis) {
    SCOPED_TRACE(huge);
    Updater updater = test_updater({standin().manifest_url()});
    updater.timeout = Duration::from_millis(huge);
    auto found = check(updater);
    ASSERT_TRUE(found.ok()) << format_updater_error(found.error());
    ASSERT_TRUE(found.value());
    EXPECT_EQ(found.value()->version, "1.0.5");
  }
}

TEST(TimeLimits, are_whole_milliseconds_cut_at_the_longest_limit) {
  EXPECT_EQ(limit_millis(Duration{}), 0u);
  EXPECT_EQ(limit_millis(Duration::from_millis(1500)), 1500u);
  EXPECT_EQ(limit_millis(Duration{0, 1}), 1u);
  EXPECT_EQ(limit_millis(Duration::from_millis(kMaxLimitMillis)), kMaxLimitMillis);
  for (std::uint64_t huge : kHugeMillis) EXPECT_EQ(limit_millis(Duration::from_millis(huge)), kMaxLimitMillis);
  EXPECT_EQ(limit_millis(Duration{UINT64_MAX, 999'999'999}), kMaxLimitMillis);
}

}  // namespace
}  // namespace nolu::updater
