// Runs the two build tools on small fixture folders: what they embed must come
// back byte for byte, and a broken configuration must stop the build with a
// message instead of producing a context that silently lacks something.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <brotli/decode.h>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

struct ToolRun {
  int status;
  std::string output;
};

ToolRun run_tool(const std::string& command, const fs::path& log) {
  const int status = std::system((command + " >" + log.string() + " 2>&1").c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(log)};
}

class TempDir {
 public:
  TempDir() {
    path_ = fs::temp_directory_path() /
            ("nolu-embed-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  fs::path path_;
};

std::string brotli_decode(const std::string& compressed, std::size_t size) {
  std::string out(size, '\0');
  std::size_t out_size = size;
  const auto result =
      BrotliDecoderDecompress(compressed.size(), reinterpret_cast<const std::uint8_t*>(compressed.data()),
                              &out_size, reinterpret_cast<std::uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS) return "<undecodable>";
  out.resize(out_size);
  return out;
}

std::string embed(const fs::path& input, const fs::path& out) {
  return std::string(NOLU_ASSET_EMBEDDER) + " --input " + input.string() + " --output-dir " + out.string() +
         " --name fixture --namespace nolu::test --depfile " + (out / "fixture.d").string();
}

TEST(AssetEmbedder, EveryFileComesBackFromTheBlobAndIndex) {
  TempDir dir;
  const fs::path web = dir.path() / "web";
  std::map<std::string, std::string> files = {
      {"/index.html", "<!doctype html><div id=\"app\"></div>"},
      {"/assets/app.js", std::string(20000, 'x') + "console.log(1)"},
      {"/assets/font.woff2", std::string("wOF2\0\0\1\2", 8)},
      {"/empty.txt", ""},
      {"/a b/quote\"name.svg", "<svg/>"},
  };
  for (const auto& [key, content] : files) write(web / key.substr(1), content);

  const ToolRun run = run_tool(embed(web, dir.path() / "out"), dir.path() / "log");
  ASSERT_EQ(run.status, 0) << run.output;

  const std::string blob = read(dir.path() / "out" / "fixture_embedded_assets.bin");
  const std::string index = read(dir.path() / "out" / "fixture_embedded_assets.cpp");
  const std::regex row(
      R"re(\{"((?:[^"\\]|\\.)*)"sv, nolu_embedded_fixture_assets \+ (\d+), (\d+), (\d+)\})re");
  std::vector<std::string> keys;
  std::size_t covered = 0;
  for (auto it = std::sregex_iterator(index.begin(), index.end(), row); it != std::sregex_iterator(); ++it) {
    std::string key = std::regex_replace((*it)[1].str(), std::regex(R"(\\(.))"), "$1");
    const std::size_t offset = std::stoul((*it)[2].str());
    const std::size_t size = std::stoul((*it)[3].str());
    const std::size_t original = std::stoul((*it)[4].str());
    ASSERT_LE(offset + size, blob.size()) << key;
    ASSERT_TRUE(files.contains(key)) << key;
    EXPECT_EQ(original, files[key].size()) << key;
    EXPECT_EQ(brotli_decode(blob.substr(offset, size), original), files[key]) << key;
    covered += size;
    keys.push_back(key);
  }
  EXPECT_EQ(keys.size(), files.size());
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  EXPECT_EQ(covered, blob.size());
  EXPECT_NE(read(dir.path() / "out" / "fixture_embedded_assets.S").find(".incbin"), std::string::npos);
  EXPECT_NE(read(dir.path() / "out" / "fixture.d").find("assets/app.js"), std::string::npos);
}

TEST(AssetEmbedder, UnchangedInputLeavesOutputsUntouched) {
  TempDir dir;
  write(dir.path() / "web" / "index.html", "<html></html>");
  const std::string command = embed(dir.path() / "web", dir.path() / "out");
  ASSERT_EQ(run_tool(command, dir.path() / "log").status, 0);
  const fs::path index = dir.path() / "out" / "fixture_embedded_assets.cpp";
  const auto stamp = fs::last_write_time(index) - std::chrono::hours(1);
  fs::last_write_time(index, stamp);
  ASSERT_EQ(run_tool(command, dir.path() / "log").status, 0);
  EXPECT_EQ(fs::last_write_time(index), stamp);
}

TEST(AssetEmbedder, RefusesAFolderWithoutIndexOrWithLinks) {
  TempDir dir;
  write(dir.path() / "web" / "about.html", "about");
  ToolRun run = run_tool(embed(dir.path() / "web", dir.path() / "out"), dir.path() / "log");
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("no index.html"), std::string::npos) << run.output;

  write(dir.path() / "web" / "index.html", "<html></html>");
  fs::create_symlink("/etc/hostname", dir.path() / "web" / "leak.txt");
  run = run_tool(embed(dir.path() / "web", dir.path() / "out"), dir.path() / "log");
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("not a regular file"), std::string::npos) << run.output;
}

// A complete, valid configuration folder; each refusal case below breaks one thing.
std::map<std::string, std::string> valid_config() {
  return {
      {"app.json", R"({
        "productName": "Fixture", "version": "2.0.0-beta.1",
        "identifier": {"global": "com.example.fixture", "cn": "com.example.fixture.cn"},
        "capabilities": ["one"],
        "windows": [{"label": "one", "width": 10, "height": 20, "x": null, "decorations": false,
                     "acceptFirstMouse": true, "dragDropEnabled": true, "theme": null}],
        "plugins": {"deep-link": {"desktop": {"schemes": ["fixture"]}}}
      })"},
      {"scopes.json", R"({"logs": {"allow": ["$APPLOG/**"], "deny": []}})"},
      {"permissions/core.json", R"({
        "core:default": {"commands": {"event": ["listen", "emit"]}},
        "opener:logs": {"commands": {"opener": ["open_path"]}, "scope": "logs"}
      })"},
      {"capabilities/one.json", R"({"identifier": "one", "windows": ["one"],
        "permissions": ["core:default", "opener:logs", "plugin:window|show"],
        "deny": ["plugin:window|maximize"]})"},
  };
}

ToolRun generate(const TempDir& dir, const std::map<std::string, std::string>& config,
                 const std::string& edition, const std::string& extra = "") {
  const fs::path folder = dir.path() / "config";
  fs::remove_all(folder);
  for (const auto& [name, content] : config) write(folder / name, content);
  return run_tool(std::string(NOLU_CONTEXT_GENERATOR) + " --config " + folder.string() + " --edition " +
                      edition + " --output-dir " + (dir.path() / "out").string() +
                      " --name fixture --namespace nolu::test " + extra,
                  dir.path() / "log");
}

// app.json of the valid configuration with a security section.
std::string app_with_policy(const std::string& csp) {
  return R"({"productName": "Fixture", "version": "1.0.0", "identifier": "com.example.fixture",
             "capabilities": ["one"], "security": {"csp": )" +
         csp + "}}";
}

TEST(ContextGenerator, PolicyNamesWebBuildSettings) {
  TempDir dir;
  write(dir.path() / "web.settings.json", R"({"analyticsCollector": "http://127.0.0.1:47310"})");
  auto config = valid_config();
  config["app.json"] = app_with_policy(
      R"({"script-src": ["'self'"], "default-src": ["'self'"], "connect-src": ["{analyticsCollector}"]})");
  const ToolRun run =
      generate(dir, config, "global", "--web-settings " + (dir.path() / "web.settings.json").string());
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string source = read(dir.path() / "out" / "fixture_generated_context.cpp");
  EXPECT_NE(source.find("context.content_security_policy = \"default-src 'self'; connect-src "
                        "http://127.0.0.1:47310; script-src 'self'\";"),
            std::string::npos)
      << source;
}

TEST(ContextGenerator, PolicyNamesAnOriginOnceWhenTwoSettingsShareIt) {
  struct Case {
    std::string settings, connect;
  };
  for (const Case& c : std::vector<Case>{
           {R"({"analyticsCollector": "https://c.example", "apiHost": "https://api.example"})",
            "connect-src https://c.example https://api.example"},
           {R"({"analyticsCollector": "http://127.0.0.1:47310", "apiHost": "http://127.0.0.1:47310"})",
            "connect-src http://127.0.0.1:47310"},
       }) {
    TempDir dir;
    write(dir.path() / "web.settings.json", c.settings);
    auto config = valid_config();
    config["app.json"] = app_with_policy(
        R"({"default-src": ["'self'"], "connect-src": ["{analyticsCollector}", "{apiHost}"]})");
    const ToolRun run =
        generate(dir, config, "global", "--web-settings " + (dir.path() / "web.settings.json").string());
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string source = read(dir.path() / "out" / "fixture_generated_context.cpp");
    EXPECT_NE(source.find("context.content_security_policy = \"default-src 'self'; " + c.connect + "\";"),
              std::string::npos)
        << source;
  }
}

TEST(ContextGenerator, RefusesPoliciesThatCouldWidenThemselves) {
  TempDir dir;
  write(dir.path() / "web.settings.json", R"({"analyticsCollector": "http://a.example; script-src *"})");
  const std::string settings = "--web-settings " + (dir.path() / "web.settings.json").string();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"connect-src": ["{analyticsCollector}"]})", "bad source"},
      {R"({"connect-src": ["{unknownSetting}"]})", "\"unknownSetting\" is not known"},
      {R"({"script-src": ["'self' https:"]})", "bad source"},
      {R"({"script-src": []})", "needs at least one source"},
      {R"({"Script Src": ["'self'"]})", "not a directive name"},
  };
  for (const auto& [csp, message] : cases) {
    auto config = valid_config();
    config["app.json"] = app_with_policy(csp);
    const ToolRun run = generate(dir, config, "global", settings);
    EXPECT_NE(run.status, 0) << csp;
    EXPECT_NE(run.output.find(message), std::string::npos) << csp << ": " << run.output;
  }
}

TEST(ContextGenerator, CapabilitiesMayUseAnotherProgramsPermissionSets) {
  TempDir dir;
  const auto shared = valid_config();
  for (const char* name : {"scopes.json", "permissions/core.json"})
    write(dir.path() / "shared" / name, shared.at(name));
  auto config = valid_config();
  config.erase("scopes.json");
  config.erase("permissions/core.json");
  const ToolRun run =
      generate(dir, config, "global", "--permissions-from " + (dir.path() / "shared").string());
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("4 grants over 4 keys"), std::string::npos) << run.output;
  EXPECT_NE(generate(dir, config, "global").status, 0);
}

TEST(ContextGenerator, ValidConfigurationGenerates) {
  TempDir dir;
  const ToolRun run = generate(dir, valid_config(), "cn");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string source = read(dir.path() / "out" / "fixture_generated_context.cpp");
  EXPECT_NE(source.find("\"com.example.fixture.cn\""), std::string::npos);
  EXPECT_NE(run.output.find("4 grants over 4 keys, 1 denies, 1 scopes"), std::string::npos) << run.output;
}

TEST(ContextGenerator, VersionOptionReplacesTheConfiguredOne) {
  TempDir dir;
  ASSERT_EQ(generate(dir, valid_config(), "global", "--version 2.0.1").status, 0);
  const std::string source = read(dir.path() / "out" / "fixture_generated_context.cpp");
  EXPECT_NE(source.find("\"2.0.1\""), std::string::npos);
  EXPECT_EQ(source.find("2.0.0-beta.1"), std::string::npos);
  const ToolRun run = generate(dir, valid_config(), "global", "--version 2.0");
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("not a semantic version"), std::string::npos) << run.output;
}

TEST(ContextGenerator, PrivateWindowsKeepWebStorageInMemory) {
  TempDir dir;
  auto config = valid_config();
  const std::string marker = "context.web_storage_in_memory = true;";
  ASSERT_EQ(generate(dir, config, "global").status, 0);
  EXPECT_EQ(read(dir.path() / "out" / "fixture_generated_context.cpp").find(marker), std::string::npos);
  config["app.json"] = R"({"productName": "F", "version": "1.0.0", "identifier": "com.example.f",
    "capabilities": ["one"], "windows": [{"label": "one", "incognito": true}]})";
  const ToolRun run = generate(dir, config, "global");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(read(dir.path() / "out" / "fixture_generated_context.cpp").find(marker), std::string::npos);
}

TEST(ContextGenerator, SteeredWindowsBecomeTargetGrants) {
  TempDir dir;
  auto config = valid_config();
  config["capabilities/one.json"] = R"({"identifier": "one", "windows": ["one"],
    "permissions": ["core:default", "plugin:window|show"], "steers": {"two": ["plugin:window|show"]}})";
  const ToolRun run = generate(dir, config, "global");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(read(dir.path() / "out" / "fixture_generated_context.cpp")
                .find(R"(context.permissions.targets.push_back({"plugin:window|show", "one", "two"});)"),
            std::string::npos);
}

TEST(ContextGenerator, RefusesBrokenConfigurations) {
  struct Case {
    std::string name, file, content, message;
  };
  const std::vector<Case> cases = {
      {"duplicate key", "capabilities/one.json",
       R"({"identifier": "one", "windows": ["one"], "permissions": ["core:default"], "permissions": []})",
       "duplicate key \"permissions\""},
      {"unknown window field", "app.json",
       R"({"productName": "F", "version": "1.0.0", "identifier": "com.example.f", "capabilities": ["one"],
           "windows": [{"label": "one", "widht": 10}]})",
       "unknown window field \"widht\""},
      {"unsupported window value", "app.json",
       R"({"productName": "F", "version": "1.0.0", "identifier": "com.example.f", "capabilities": ["one"],
           "windows": [{"label": "one", "fullscreen": true}]})",
       "\"fullscreen\" can only be false"},
      {"windows disagreeing on private storage", "app.json",
       R"({"productName": "F", "version": "1.0.0", "identifier": "com.example.f", "capabilities": ["one"],
           "windows": [{"label": "one", "incognito": true}, {"label": "two"}]})",
       "\"incognito\" must be the same for every window"},
      {"bad version", "app.json",
       R"({"productName": "F", "version": "1.0", "identifier": "com.example.f", "capabilities": ["one"]})",
       "not a semantic version"},
      {"no identifier for the edition", "app.json",
       R"({"productName": "F", "version": "1.0.0", "identifier": {"cn": "com.example.f"}, "capabilities": ["one"]})",
       "no identifier for the edition \"global\""},
      {"unknown permission set", "capabilities/one.json",
       R"({"identifier": "one", "windows": ["one"], "permissions": ["core:defualt"]})",
       "unknown permission set \"core:defualt\""},
      {"identifier mismatch", "capabilities/one.json",
       R"({"identifier": "two", "windows": ["one"], "permissions": []})",
       "identifier must match the file name"},
      {"unlisted capability", "capabilities/stray.json",
       R"({"identifier": "stray", "windows": ["stray"], "permissions": []})", "stray.json is not listed"},
      {"unknown scope", "scopes.json", R"({"other": {"allow": []}})", "unknown scope \"logs\""},
      {"malformed command key", "capabilities/one.json",
       R"({"identifier": "one", "windows": ["one"], "permissions": ["plugin:window|Show Me"]})",
       "bad command key"},
      {"steering with a command not granted", "capabilities/one.json",
       R"({"identifier": "one", "windows": ["one"], "permissions": ["plugin:window|show"],
           "steers": {"two": ["plugin:window|hide"]}})",
       "steers with \"plugin:window|hide\", which it does not grant"},
      {"steering with no window command", "capabilities/one.json",
       R"({"identifier": "one", "windows": ["one"], "permissions": ["core:default"],
           "steers": {"two": ["plugin:event|emit"]}})",
       "\"plugin:event|emit\" steers no window"},
      {"bad label pattern", "capabilities/one.json",
       R"({"identifier": "one", "windows": ["on[e"], "permissions": []})", "bad window label pattern"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    auto config = valid_config();
    config[c.file] = c.content;
    const ToolRun run = generate(dir, config, "global");
    EXPECT_NE(run.status, 0) << c.name;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.name << ": " << run.output;
  }
}

}  // namespace
