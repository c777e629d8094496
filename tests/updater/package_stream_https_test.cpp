// The package stream on libcurl against the local stand-in: a server that
// takes the request and never answers, redirect chains that reach https,
// and time limits too long for the library's millisecond count.
#include <chrono>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "fake_http.h"
#include "standin_process.h"
#include "updater/build_trust.h"
#include "updater/package_download.h"
#include "updater/update_check.h"

namespace nolu::updater {
namespace {

using namespace testing_support;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::uint64_t kHugeMillis[] = {std::uint64_t{1} << 63, UINT64_MAX};

class PackageStreamHttps : public testing::Test {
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
    ASSERT_TRUE(standin_->running()) << "the stand-in did not start";
    standin_->control("reset", nlohmann::json::object());
    standin_->control("update-release", {{"version", "1.0.5"}, {"package", "package bytes"}});
  }

  static StandinProcess& standin() { return *standin_; }

  static PackageStreamRequest request(const std::string& address) {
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
  static Received stream(const PackageStreamRequest& request) {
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

 private:
  static StandinProcess* standin_;
};

StandinProcess* PackageStreamHttps::standin_ = nullptr;

TEST_F(PackageStreamHttps, a_server_that_never_answers_ends_the_download_at_the_stall_limit_and_a_retry_works) {
  const std::string package = standin().tls_origin() + "/update/packages/1.0.5";
  std::vector<std::optional<Duration>> limits = {std::nullopt, Duration::from_millis(600'000)};
  for (std::uint64_t huge : kHugeMillis) limits.push_back(Duration::from_millis(huge));
  for (const auto& limit : limits) {
    SCOPED_TRACE(limit ? std::to_string(limit->seconds) + " s" : "no limit of the call");
    standin().control("update-package", {{"mode", "silent"}});
    PackageStreamRequest silent = request(package);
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

TEST_F(PackageStreamHttps, a_chain_that_reached_https_never_goes_back_to_plain_http) {
  const std::string start = standin().origin() + "/update/to-tls";
  PackageStreamRequest chain = request(start);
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

TEST_F(PackageStreamHttps, a_check_with_a_time_limit_beyond_the_millisecond_count_still_checks) {
  CheckEnvironment environment;
  environment.extra_ca_pem = std::string(build_trusted_certificates());
  for (std::uint64_t huge : kHugeMillis) {
    SCOPED_TRACE(huge);
    Updater updater = test_updater({standin().manifest_url()});
    updater.timeout = Duration::from_millis(huge);
    auto found = updater_check(updater, environment);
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
