// The download road on a scripted stream: progress messages, statuses,
// request headers, content lengths, the size limit, and the bytes proved by
// a real minisign signature bound to the offered release.
#include "updater/package_download.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "updater/base64.h"

namespace nolu::updater {
namespace {

namespace fs = std::filesystem;

/// One scripted response: a head, then chunks; optionally a break after some chunks.
struct ScriptedStream {
  bool answers = true;
  long status = 200;
  std::optional<std::string> content_length;
  std::vector<std::string> chunks;
  std::optional<std::size_t> break_after;  // chunks delivered before the connection drops
  std::vector<PackageStreamRequest> requests;

  PackageStream stream() {
    return [this](const PackageStreamRequest& request,
                  const std::function<bool(const PackageStreamHead&)>& on_head,
                  const std::function<bool(std::string_view)>& on_chunk) {
      requests.push_back(request);
      if (!answers) return PackageStreamOutcome{false, "error sending request: connection refused"};
      if (!on_head({status, content_length})) return PackageStreamOutcome{true, "stopped"};
      for (std::size_t i = 0; i < chunks.size(); ++i) {
        if (break_after && i == *break_after) return PackageStreamOutcome{true, "connection reset"};
        if (!on_chunk(chunks[i])) return PackageStreamOutcome{true, "stopped"};
      }
      return PackageStreamOutcome{true, std::nullopt};
    };
  }
};

std::string event_text(const DownloadEvent& event) { return write_download_event(event); }

class PackageDownload : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "nolu-download-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = new fs::path(pattern);
    std::ofstream(*dir_ / "package", std::ios::binary) << "abcde";
    const std::string key = "-s '" + (*dir_ / "k.key").string() + "'";
    ok_ = run("minisign -G -W -p '" + (*dir_ / "k.pub").string() + "' " + key) &&
          run("minisign -S " + key + " -x '" + (*dir_ / "good.minisig").string() +
              "' -t 'version:1.0.5' -m '" + (*dir_ / "package").string() + "'") &&
          run("minisign -S " + key + " -x '" + (*dir_ / "old.minisig").string() +
              "' -t 'version:1.0.3' -m '" + (*dir_ / "package").string() + "'");
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(*dir_, ignored);
    delete dir_;
  }
  void SetUp() override { ASSERT_TRUE(ok_) << "minisign could not make the fixtures"; }

  static bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
  }
  static std::string base64_of(const std::string& name) {
    std::ifstream in(*dir_ / name, std::ios::binary);
    return encode_base64(std::string(std::istreambuf_iterator<char>(in), {}));
  }

  Update update(const std::string& signature_file = "good.minisig") {
    Update made;
    made.version = "1.0.5";
    made.current_version = "1.0.4";
    made.download_url = parse_url("https://updates.example/NoluMoxleSetup.exe").value();
    made.signature = base64_of(signature_file);
    made.config.pubkey = base64_of("k.pub");
    (void)append_header(made.headers, "x-release", "stable");
    return made;
  }

  UpdaterResult<std::vector<std::uint8_t>> download(const Update& copy,
                                                    std::uint64_t limit = kMaxPackageBytes) {
    DownloadEnvironment environment;
    environment.stream = script.stream();
    environment.user_agent = "NoluMoxle-updater/1.0.4";
    environment.max_package_bytes = limit;
    return download_update_package(copy, environment,
                                   [this](const DownloadEvent& e) { events.push_back(event_text(e)); });
  }

  ScriptedStream script;
  std::vector<std::string> events;
  static inline fs::path* dir_ = nullptr;
  static inline bool ok_ = false;
};

const std::string kFinished = R"({"event":"Finished"})";

TEST_F(PackageDownload, SendsStartedWithTheFirstChunkAProgressPerChunkThenFinished) {
  script.content_length = "5";
  script.chunks = {"ab", "cde"};
  auto bytes = download(update());
  ASSERT_TRUE(bytes) << format_updater_error(bytes.error());
  EXPECT_EQ(std::string(bytes.value().begin(), bytes.value().end()), "abcde");
  EXPECT_EQ(events,
            (std::vector<std::string>{R"({"event":"Started","data":{"contentLength":5}})",
                                      R"({"event":"Progress","data":{"chunkLength":2}})",
                                      R"({"event":"Progress","data":{"chunkLength":3}})", kFinished}));
  ASSERT_EQ(script.requests.size(), 1u);
  EXPECT_EQ(script.requests[0].client.user_agent, "NoluMoxle-updater/1.0.4");
  EXPECT_EQ(script.requests[0].max_redirects, 10);
  EXPECT_FALSE(script.requests[0].allow_plain_http);
}

TEST_F(PackageDownload, AnEmptyBodySendsOnlyFinishedAndIsVerifiedAsZeroBytes) {
  script.content_length = "0";
  auto bytes = download(update());
  ASSERT_FALSE(bytes);
  EXPECT_EQ(bytes.error().kind, UpdaterErrorKind::SignatureRejected);
  EXPECT_EQ(events, std::vector<std::string>{kFinished});
}

TEST_F(PackageDownload, ReadsTheDeclaredLengthOnlyWhenItIsAPlainNumber) {
  const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
      {std::nullopt, "null"},
      {"5", "5"},
      {"+5", "5"},
      {"+", "null"},
      {"-5", "null"},
      {"5a", "null"},
      {" 5", "null"},
      {"18446744073709551615", "18446744073709551615"},
      {"18446744073709551616", "null"},
  };
  for (const auto& [header, expected] : cases) {
    events.clear();
    script.content_length = header;
    script.chunks = {"abcde"};
    // A huge declared length must not trip the size limit here; the limit has its own test.
    (void)download(update(), std::numeric_limits<std::uint64_t>::max());
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0], R"({"event":"Started","data":{"contentLength":)" + expected + "}}")
        << header.value_or("(none)");
  }
}

TEST_F(PackageDownload, AStatusOutside200To299FailsBeforeAnyMessage) {
  const std::vector<std::pair<long, std::string>> cases = {
      {199, "`Download request failed with status: 199 <unknown status code>`"},
      {304, "`Download request failed with status: 304 Not Modified`"},
      {404, "`Download request failed with status: 404 Not Found`"},
      {599, "`Download request failed with status: 599 <unknown status code>`"},
  };
  for (const auto& [status, message] : cases) {
    events.clear();
    script.status = status;
    script.chunks = {"abcde"};
    auto bytes = download(update());
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error().kind, UpdaterErrorKind::Network);
    EXPECT_EQ(format_updater_error(bytes.error()), message);
    EXPECT_TRUE(events.empty()) << status;
  }
  script.status = 299;
  script.chunks = {"abcde"};
  EXPECT_TRUE(download(update()));
}

TEST_F(PackageDownload, RequestHeadersComeFromTheUpdateOrTheCallWithADefaultAccept) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* name;
    std::optional<Pairs> given;
    HeaderMap sent;
  };
  const std::vector<Case> cases = {
      {"the update's own", std::nullopt, {{{"x-release", "stable"}, {"accept", "application/octet-stream"}}}},
      {"an empty list", Pairs{}, {{{"accept", "application/octet-stream"}}}},
      {"the caller's accept", Pairs{{"accept", "*/*"}}, {{{"accept", "*/*"}}}},
      {"both letter cases",
       Pairs{{"X-A", "1"}, {"x-a", "2"}},
       {{{"x-a", "1"}, {"x-a", "2"}, {"accept", "application/octet-stream"}}}},
      {"non-ASCII value", Pairs{{"x-n", "é"}}, {{{"x-n", "é"}, {"accept", "application/octet-stream"}}}},
  };
  for (const Case& c : cases) {
    script.requests.clear();
    script.chunks = {"abcde"};
    Update copy = update();
    ASSERT_TRUE(apply_download_overrides(copy, c.given, std::nullopt));
    ASSERT_TRUE(download(copy)) << c.name;
    EXPECT_EQ(script.requests.at(0).headers, c.sent) << c.name;
  }
}

TEST_F(PackageDownload, BadHeaderPairsAreRefusedAndLeaveTheCopyAlone) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  Update copy = update();
  auto value = apply_download_overrides(copy, Pairs{{"x-a", "1\n2"}}, std::nullopt);
  ASSERT_FALSE(value);
  EXPECT_EQ(value.error().kind, UpdaterErrorKind::BadHeaderValue);
  auto del = apply_download_overrides(copy, Pairs{{"x-a", "a\x7f"}}, std::nullopt);
  ASSERT_FALSE(del);
  EXPECT_EQ(del.error().kind, UpdaterErrorKind::BadHeaderValue);
  auto name = apply_download_overrides(copy, Pairs{{"bad name", "1"}}, std::nullopt);
  ASSERT_FALSE(name);
  EXPECT_EQ(name.error().kind, UpdaterErrorKind::BadHeaderName);
  EXPECT_EQ(copy.headers, update().headers);
}

TEST_F(PackageDownload, TheCallsTimeoutLimitsTheWholeRequestAndZeroFailsAtOnce) {
  Update copy = update();
  ASSERT_TRUE(apply_download_overrides(copy, std::nullopt, 1500));
  script.chunks = {"abcde"};
  ASSERT_TRUE(download(copy));
  EXPECT_EQ(script.requests.at(0).client.timeout, (Duration{1, 500'000'000}));

  Update zero = update();
  ASSERT_TRUE(apply_download_overrides(zero, std::nullopt, 0));
  auto refused = download(zero);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, UpdaterErrorKind::HttpClient);
  EXPECT_EQ(script.requests.size(), 1u);
}

TEST_F(PackageDownload, ACutOffBodyFailsWithoutFinished) {
  script.content_length = "5";
  script.chunks = {"ab", "cde"};
  script.break_after = 1;
  auto bytes = download(update());
  ASSERT_FALSE(bytes);
  EXPECT_EQ(bytes.error().kind, UpdaterErrorKind::HttpClient);
  EXPECT_EQ(format_updater_error(bytes.error()), "connection reset");
  EXPECT_EQ(events, (std::vector<std::string>{R"({"event":"Started","data":{"contentLength":5}})",
                                              R"({"event":"Progress","data":{"chunkLength":2}})"}));
}

TEST_F(PackageDownload, NoAnswerFailsWithTheClientsText) {
  script.answers = false;
  auto bytes = download(update());
  ASSERT_FALSE(bytes);
  EXPECT_EQ(bytes.error().kind, UpdaterErrorKind::HttpClient);
  EXPECT_TRUE(events.empty());
}

TEST_F(PackageDownload, APackageOverTheLimitFailsWhetherDeclaredOrStreamed) {
  script.content_length = "5";
  script.chunks = {"abcde"};
  auto declared = download(update(), 4);
  ASSERT_FALSE(declared);
  EXPECT_EQ(format_updater_error(declared.error()), "the package is larger than 4 bytes");
  EXPECT_TRUE(events.empty());

  script.content_length.reset();
  script.chunks = {"ab", "cd", "e"};
  auto streamed = download(update(), 4);
  ASSERT_FALSE(streamed);
  EXPECT_EQ(format_updater_error(streamed.error()), "the package is larger than 4 bytes");
  EXPECT_EQ(events.back(), R"({"event":"Progress","data":{"chunkLength":2}})");
}

TEST_F(PackageDownload, TheSignatureAndTheReleaseBindingAreCheckedAfterFinished) {
  script.chunks = {"abcdX"};
  auto tampered = download(update());
  ASSERT_FALSE(tampered);
  EXPECT_EQ(tampered.error().kind, UpdaterErrorKind::SignatureRejected);
  EXPECT_EQ(events.back(), kFinished);

  script.chunks = {"abcde"};
  auto replayed = download(update("old.minisig"));
  ASSERT_FALSE(replayed);
  EXPECT_EQ(replayed.error().kind, UpdaterErrorKind::SignatureNotForRelease);
}

}  // namespace
}  // namespace nolu::updater
