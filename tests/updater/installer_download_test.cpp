// The separately downloaded installer on a scripted stream: its file names,
// the address checks, the percents, the failures of each step, and the start
// that only a real minisign signature of a release not older than the
// running one allows, from a private folder.
#include "updater/installer_download.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "updater/base64.h"

namespace nolu::updater {
namespace {

namespace fs = std::filesystem;

TEST(InstallerFileName, ComesFromTheLastPathSegmentOrIsTheDefault) {
  const std::pair<const char*, const char*> rows[] = {
      {"https://dl.example/a/Setup.EXE", "Setup.EXE"},
      {"https://dl.example/a/setup", "setup.exe"},
      {"https://dl.example/a/setup.exe?v=2#top", "setup.exe"},
      {"https://dl.example/a/Setup.Exe.zip", "Setup.Exe.zip.exe"},
      {"https://dl.example/a/my setup.exe", "my%20setup.exe"},
      {"https://dl.example/a/安装.exe", "%E5%AE%89%E8%A3%85.exe"},
      {"https://dl.example/a/", kDefaultInstallerFileName},
      {"https://dl.example", kDefaultInstallerFileName},
      {"https://dl.example/a/set..up.exe", kDefaultInstallerFileName},
      {"https://dl.example/a/c:setup.exe", kDefaultInstallerFileName},
      {"https://dl.example/a/%2E%2E", kDefaultInstallerFileName},
      {"http://", kDefaultInstallerFileName},
      {"not a url", kDefaultInstallerFileName},
  };
  for (const auto& [address, name] : rows) EXPECT_EQ(installer_file_name_from_url(address), name) << address;
}

TEST(InstallerPercent, TakesTheQuotientFirstInDoublePrecision) {
  EXPECT_EQ(installer_download_percent(29, 100), 28u);
  EXPECT_EQ(installer_download_percent(57, 100), 56u);
  EXPECT_EQ(installer_download_percent(50, 100), 50u);
  EXPECT_EQ(installer_download_percent(100, 100), 100u);
  EXPECT_EQ(installer_download_percent(300, 100), 100u);  // more than declared is capped
  EXPECT_EQ(installer_download_percent(5, 0), 0u);
}

TEST(InstallerSignatureUrl, AddsMinisigToThePathAndKeepsTheQuery) {
  EXPECT_EQ(url_text(installer_signature_url(parse_url("https://dl.example/a/setup.exe?t=1#x").value())),
            "https://dl.example/a/setup.exe.minisig?t=1");
  EXPECT_EQ(url_text(installer_signature_url(parse_url("https://dl.example").value())),
            "https://dl.example/.minisig");
}

// One scripted response per URL: a status, a declared length, chunks, optionally a break.
struct Response {
  long status = 200;
  std::optional<std::string> content_length;
  std::vector<std::string> chunks;
  std::optional<std::size_t> break_after;
  std::size_t repeat_chunks = 1;  // the chunks sent this many times over: a long streamed body
};

Response reply(long status, std::optional<std::string> content_length, std::vector<std::string> chunks) {
  return Response{status, std::move(content_length), std::move(chunks), std::nullopt};
}

class InstallerDownload : public testing::Test {
 protected:
  static constexpr char kAddress[] = "https://dl.example/releases/NoluMoxleSetup";
  static constexpr char kSignature[] = "https://dl.example/releases/NoluMoxleSetup.minisig";

  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "nolu-installer-keys-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    keys_ = new fs::path(pattern);
    std::ofstream(*keys_ / "installer", std::ios::binary) << "\x7f"
                                                             "ELF installer";
    const std::string key = "-s '" + (*keys_ / "k.key").string() + "'";
    auto sign = [&](const std::string& name, const std::string& comment) {
      return run("minisign -S " + key + " -x '" + (*keys_ / name).string() + "' -t '" + comment + "' -m '" +
                 (*keys_ / "installer").string() + "'");
    };
    ok_ = run("minisign -G -W -p '" + (*keys_ / "k.pub").string() + "' " + key) &&
          sign("new.minisig", "timestamp:1 version:1.0.5") && sign("same.minisig", "version:1.0.4") &&
          sign("old.minisig", "version:1.0.3") && sign("none.minisig", "timestamp:1");
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(*keys_, ignored);
    delete keys_;
  }
  static bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
  }
  static std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::string public_key_base64() { return encode_base64(file_text(*keys_ / "k.pub")); }

  void SetUp() override {
    ASSERT_TRUE(ok_) << "minisign could not make the fixtures";
    std::string pattern = (fs::temp_directory_path() / "nolu-installer-tmp-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    base = pattern;
    staging = base;
    answers[kAddress] = reply(200, "14",
                              {"\x7f"
                               "ELF ins",
                               "taller"});
    answers[kSignature] = reply(200, std::nullopt, {file_text(*keys_ / "new.minisig")});
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(base, ignored);
  }

  InstallerDownloadEnvironment environment() {
    InstallerDownloadEnvironment made;
    made.stream = [this](const PackageStreamRequest& request,
                         const std::function<bool(const PackageStreamHead&)>& on_head,
                         const std::function<bool(std::string_view)>& on_chunk) {
      requests.push_back(request);
      auto found = answers.find(url_text(request.url));
      if (found == answers.end())
        return PackageStreamOutcome{false, "error sending request: connection refused"};
      const Response& response = found->second;
      if (!on_head({response.status, response.content_length})) return PackageStreamOutcome{true, "stopped"};
      for (std::size_t i = 0; i < response.chunks.size() * response.repeat_chunks; ++i) {
        if (response.break_after && i == *response.break_after)
          return PackageStreamOutcome{true, "error decoding response body: connection reset"};
        ++chunks_taken;
        const bool more = on_chunk(response.chunks[i % response.chunks.size()]);
        largest_file = std::max(largest_file, written_bytes());
        if (!more) return PackageStreamOutcome{true, "stopped"};
      }
      return PackageStreamOutcome{true, std::nullopt};
    };
    made.staging_base = [this]() -> UpdaterResult<fs::path> { return staging; };
    made.uid = ::getuid();
    made.public_key = public_key_base64();
    made.current_version = parse_version("1.0.4").value();
    made.allow_plain_http = plain_http;
    if (max_bytes) made.max_installer_bytes = *max_bytes;
    made.start = [this](const fs::path& program, const std::vector<std::string>& args) -> Status {
      started.push_back(program);
      start_args = args;
      struct stat info {};
      ::stat(program.c_str(), &info);
      started_mode = info.st_mode & 07777;
      started_content = file_text(program);
      return start_result;
    };
    return made;
  }

  Result<std::string> download(const std::string& address = kAddress) {
    return download_and_open_installer(address, environment(),
                                       [this](std::uint32_t p) { percents.push_back(p); });
  }
  std::string error_of(const std::string& address = kAddress) {
    auto reply = download(address);
    EXPECT_FALSE(reply) << reply.value();
    return reply ? std::string() : reply.error();
  }
  std::vector<std::string> asked() const {
    std::vector<std::string> urls;
    for (const auto& request : requests) urls.push_back(url_text(request.url));
    return urls;
  }
  // The size of the installer being written, 0 while there is none.
  std::uintmax_t written_bytes() const {
    std::error_code ignored;
    std::uintmax_t size = 0;
    for (const auto& entry : fs::recursive_directory_iterator(base, ignored))
      if (entry.is_regular_file(ignored)) size = std::max(size, entry.file_size(ignored));
    return size;
  }
  // Nothing of a failed call is left in the temporary folder, and nothing started.
  void expect_nothing_left() {
    EXPECT_TRUE(fs::is_empty(base));
    EXPECT_TRUE(started.empty());
  }

  fs::path base;
  fs::path staging;  // where the call is told to write; `base` unless a test moves it
  std::map<std::string, Response> answers;
  std::vector<PackageStreamRequest> requests;
  std::vector<std::uint32_t> percents;
  std::size_t chunks_taken = 0;
  std::uintmax_t largest_file = 0;  // the most of the installer on disk after any chunk
  std::vector<fs::path> started;
  std::vector<std::string> start_args{"unset"};
  unsigned started_mode = 0;
  std::string started_content;
  Status start_result = ok_status();
  bool plain_http = false;
  std::optional<std::uint64_t> max_bytes;  // the environment's own cap unless set
  static inline fs::path* keys_ = nullptr;
  static inline bool ok_ = false;
};

TEST_F(InstallerDownload, StartsTheProvedInstallerWithoutArgumentsFromAPrivateFolder) {
  auto reply = download(std::string(" \t") + kAddress + "\n");
  ASSERT_TRUE(reply) << reply.error();
  const fs::path path = reply.value();
  EXPECT_EQ(path.filename(), "NoluMoxleSetup.exe");
  EXPECT_EQ(path.parent_path().parent_path(), base);
  EXPECT_TRUE(path.parent_path().filename().string().starts_with("installer-download-"));
  EXPECT_EQ(fs::status(path.parent_path()).permissions(), fs::perms::owner_all);
  ASSERT_EQ(started, std::vector<fs::path>{path});
  EXPECT_TRUE(start_args.empty());
  EXPECT_EQ(started_mode, 0700u);
  EXPECT_EQ(started_content,
            "\x7f"
            "ELF installer");
  EXPECT_EQ(asked(), (std::vector<std::string>{kAddress, kSignature}));
  // 8 of 14 bytes, then all of them, then the closing 100.
  EXPECT_EQ(percents, (std::vector<std::uint32_t>{57, 100, 100}));

  const PackageStreamRequest& request = requests.front();
  EXPECT_EQ(request.headers.entries, (std::vector<std::pair<std::string, std::string>>{{"accept", "*/*"}}));
  EXPECT_EQ(request.client.user_agent, "");
  EXPECT_EQ(request.client.timeout, (Duration{600, 0}));
  EXPECT_EQ(request.max_redirects, 10);
  EXPECT_FALSE(request.allow_plain_http);  // nor may a redirect lead to plain http
  EXPECT_TRUE(request.system_proxy);
}

TEST_F(InstallerDownload, SendsEachChangedPercentOnceAndTheFinalHundredAlways) {
  answers[kAddress] =
      reply(200, "100", {std::string(29, 'x'), std::string(28, 'x'), "", std::string(43, 'x')});
  (void)download();
  EXPECT_EQ(percents, (std::vector<std::uint32_t>{28, 56, 100, 100}));

  percents.clear();
  answers[kAddress] = reply(200, std::nullopt, {"ab", "cd"});
  (void)download();
  EXPECT_EQ(percents, (std::vector<std::uint32_t>{100}));

  percents.clear();
  answers[kAddress] = reply(200, "0", {});
  EXPECT_TRUE(error_of().starts_with("无法启动安装包: "));
  EXPECT_EQ(percents, (std::vector<std::uint32_t>{100}));
  expect_nothing_left();
}

TEST_F(InstallerDownload, RefusesAddressesBeforeAnyRequest) {
  EXPECT_EQ(error_of(" \u3000\n"), "安装包下载地址为空");
  for (const char* address :
       {"HTTPS://dl.example/s.exe", "ftp://dl.example/s.exe", "dl.example/s.exe", "http:/"})
    EXPECT_EQ(error_of(address), "非法下载地址") << address;
  // Plain http as for the update package: only where the configuration allows insecure transport.
  for (const char* address : {"http://dl.example/s.exe", "http://127.0.0.1:1/s.exe"})
    EXPECT_EQ(error_of(address), "非法下载地址: the address must use https") << address;
  EXPECT_TRUE(requests.empty());
  EXPECT_TRUE(error_of("http://").starts_with("非法下载地址: "));
  plain_http = true;
  EXPECT_TRUE(error_of("http://").starts_with("下载请求失败: "));
  EXPECT_EQ(error_of("http://dl.example/s.exe"), "下载请求失败: error sending request: connection refused");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests.front().allow_plain_http);
  expect_nothing_left();
}

TEST_F(InstallerDownload, AFailedRequestOrStatusCreatesNoFile) {
  EXPECT_EQ(error_of("https://other.example/s.exe"),
            "下载请求失败: error sending request: connection refused");
  answers[kAddress].status = 404;
  EXPECT_EQ(error_of(), "下载失败: HTTP 404 Not Found");
  answers[kAddress].status = 599;
  EXPECT_EQ(error_of(), "下载失败: HTTP 599 <unknown status code>");
  EXPECT_EQ(asked(), (std::vector<std::string>{"https://other.example/s.exe", kAddress, kAddress}));
  EXPECT_TRUE(percents.empty());
  expect_nothing_left();
}

TEST_F(InstallerDownload, ACutOffBodyFailsAndDeletesThePartialFile) {
  answers[kAddress].break_after = 1;
  EXPECT_EQ(error_of(), "下载中断: error decoding response body: connection reset");
  EXPECT_EQ(percents, (std::vector<std::uint32_t>{57}));
  EXPECT_EQ(asked(), (std::vector<std::string>{kAddress}));
  expect_nothing_left();
}

TEST_F(InstallerDownload, AStreamedBodyPastTheCapStopsAtTheChunkThatPassesIt) {
  // 1 KiB chunks without a declared length; the cap lies inside the 40th.
  max_bytes = 40 * 1024 - 100;
  answers[kAddress] = reply(200, std::nullopt, {std::string(1024, 'x')});
  answers[kAddress].repeat_chunks = 100000;
  EXPECT_EQ(error_of(), "下载中断: the installer is larger than 40860 bytes");
  EXPECT_EQ(chunks_taken, 40u);  // no chunk is asked for after the one that passed the cap
  EXPECT_LE(largest_file, *max_bytes);
  EXPECT_EQ(largest_file, 39u * 1024);                       // what came before it was written
  EXPECT_EQ(asked(), (std::vector<std::string>{kAddress}));  // no signature fetched
  EXPECT_TRUE(percents.empty());
  expect_nothing_left();

  // Exactly at the cap is taken.
  chunks_taken = 0;
  max_bytes = 14;
  answers[kAddress] = reply(200, std::nullopt,
                            {"\x7f"
                             "ELF ins",
                             "taller"});
  EXPECT_TRUE(download());
}

TEST_F(InstallerDownload, TakesAtMostThePackageCapAndRefusesALargerDeclaredLengthBeforeAnyFile) {
  EXPECT_EQ(InstallerDownloadEnvironment{}.max_installer_bytes, kMaxPackageBytes);
  answers[kAddress] = reply(200, std::to_string(kMaxPackageBytes + 1),
                            {"\x7f"
                             "ELF installer"});
  EXPECT_EQ(error_of(), "下载中断: the installer is larger than 536870912 bytes");
  EXPECT_EQ(chunks_taken, 0u);
  EXPECT_EQ(largest_file, 0u);
  expect_nothing_left();
  answers[kAddress] = reply(200, std::to_string(kMaxPackageBytes),
                            {"\x7f"
                             "ELF installer"});
  EXPECT_TRUE(download());
}

TEST_F(InstallerDownload, AFailedWriteFailsAndDeletesThePartialFile) {
  // A file size limit stands in for a full disk: the write fails with EFBIG.
  struct rlimit before {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = before;
  small.rlim_cur = 8;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string error = error_of();
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(error, "写入安装包失败: File too large");
  expect_nothing_left();
}

TEST_F(InstallerDownload, AFolderThatCannotBeMadeFailsAsTheFileCreation) {
  staging = base / "missing";
  EXPECT_TRUE(error_of().starts_with("创建临时文件失败: No such file or directory at path ")) << error_of();
  EXPECT_TRUE(started.empty());
}

TEST_F(InstallerDownload, StartsOnlyWhatASignatureOfACurrentReleaseProves) {
  struct Case {
    std::optional<Response> signature;
    std::string installer;
    std::string error;  // empty: started
  };
  const std::string good =
      "\x7f"
      "ELF installer";
  auto signed_by = [](const char* name) { return reply(200, std::nullopt, {file_text(*keys_ / name)}); };
  const Case cases[] = {
      {std::nullopt, good,
       "无法启动安装包: the signature could not be fetched: error sending request: connection refused"},
      {reply(404, std::nullopt, {"missing"}), good,
       "无法启动安装包: the signature could not be fetched: HTTP 404 Not Found"},
      {reply(200, std::nullopt, {std::string(kMaxInstallerSignatureBytes + 1, 'x')}), good,
       "无法启动安装包: the signature could not be fetched: it is larger than 65536 bytes"},
      {signed_by("new.minisig"),
       "\x7f"
       "ELF instalLer",
       "无法启动安装包: The signature verification failed"},
      {signed_by("old.minisig"), good,
       "无法启动安装包: the signed release 1.0.3 is older than the running 1.0.4"},
      {signed_by("none.minisig"), good, "无法启动安装包: the signature names no release"},
      {signed_by("same.minisig"), good, ""},
      {signed_by("new.minisig"), good, ""},
  };
  for (const Case& c : cases) {
    started.clear();
    if (c.signature)
      answers[kSignature] = *c.signature;
    else
      answers.erase(kSignature);
    answers[kAddress] = reply(200, std::nullopt, {c.installer});
    auto reply = download();
    if (c.error.empty()) {
      EXPECT_TRUE(reply) << reply.error();
      EXPECT_EQ(started.size(), 1u);
    } else {
      EXPECT_EQ(reply ? std::string("started") : reply.error(), c.error);
      expect_nothing_left();
    }
  }
}

TEST_F(InstallerDownload, AFailedStartIsReportedAndLeavesNothing) {
  start_result = fail("Exec format error");
  EXPECT_EQ(error_of(), "无法启动安装包: Exec format error");
  EXPECT_EQ(started.size(), 1u);
  started.clear();
  expect_nothing_left();
}

}  // namespace
}  // namespace nolu::updater
