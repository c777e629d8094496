#include "framework/asset_table.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <brotli/encode.h>
#include <gtest/gtest.h>

namespace nolu::framework {
namespace {

std::string brotli(const std::string& bytes) {
  std::size_t size = BrotliEncoderMaxCompressedSize(bytes.size()) + 16;
  std::string out(size, '\0');
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                                    reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                                    reinterpret_cast<std::uint8_t*>(out.data())));
  out.resize(size);
  return out;
}

// A small embedded table built the way the embedder lays it out: one blob, sorted keys.
class FixtureTable {
 public:
  explicit FixtureTable(std::vector<std::pair<std::string, std::string>> files) {
    std::sort(files.begin(), files.end());
    for (auto& [key, content] : files) {
      keys_.push_back(key);
      compressed_.push_back(brotli(content));
      sizes_.push_back(content.size());
    }
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      entries_.push_back({keys_[i], reinterpret_cast<const unsigned char*>(compressed_[i].data()),
                          compressed_[i].size(), sizes_[i]});
    }
  }
  AssetTable table() const { return {entries_.data(), entries_.size()}; }
  std::vector<AssetEntry>& entries() { return entries_; }
  std::string& compressed(std::size_t i) { return compressed_[i]; }

 private:
  std::vector<std::string> keys_;
  std::vector<std::string> compressed_;
  std::vector<std::size_t> sizes_;
  std::vector<AssetEntry> entries_;
};

const std::string kIndex = "<!doctype html><div id=\"app\"></div>";
const std::string kScript = "export const answer = 42;\n";

FixtureTable site() {
  return FixtureTable({{"/index.html", kIndex},
                       {"/assets/app-1a2b.js", kScript},
                       {"/about.html", "about page"},
                       {"/guide/index.html", "guide index"},
                       {"/fonts/round.woff2", std::string("wOF2\0\1", 6)},
                       {"/empty.txt", ""}});
}

TEST(AssetTable, RequestPathsFollowTheLookupChain) {
  const FixtureTable fixture = site();
  struct Case {
    std::string request;
    std::string key;
  };
  const std::vector<Case> cases = {
      {"", "/index.html"},
      {"/", "/index.html"},
      {"/index.html", "/index.html"},
      {"/assets/app-1a2b.js", "/assets/app-1a2b.js"},
      {"assets/app-1a2b.js", "/assets/app-1a2b.js"},
      {"/about", "/about.html"},
      {"/guide", "/guide/index.html"},
      {"/guide/", "/guide/index.html"},
      {"/missing.png", "/index.html"},
      {"/assets/", "/index.html"},
      {"//assets//app-1a2b.js", "/assets/app-1a2b.js"},
      {"/./assets/./app-1a2b.js", "/assets/app-1a2b.js"},
      {"\\assets\\app-1a2b.js", "/assets/app-1a2b.js"},
      {"/ASSETS/app-1a2b.js", "/index.html"},
      {"/empty.txt", "/empty.txt"},
  };
  for (const Case& c : cases) {
    const auto served = serve_asset_request(fixture.table(), c.request);
    ASSERT_TRUE(served.has_value()) << c.request;
    EXPECT_EQ(served->key, c.key) << c.request;
  }
}

TEST(AssetTable, EscapingPathsNeverLeaveTheTable) {
  const FixtureTable fixture = site();
  // ".." is refused outright, even where it would land on a real entry; the
  // path is already decoded by the caller, so "%2e%2e" is a plain name here.
  const std::vector<std::string> requests = {"..",
                                             "/..",
                                             "/../x",
                                             "/../index.html",
                                             "/assets/../about.html",
                                             "/guide/../../etc/passwd",
                                             "/..\\..\\etc\\passwd",
                                             "/%2e%2e/about.html",
                                             std::string("/about\0.html", 12)};
  for (const std::string& request : requests) {
    const auto served = serve_asset_request(fixture.table(), request);
    ASSERT_TRUE(served.has_value()) << request;
    EXPECT_EQ(served->key, "/index.html") << request;
    EXPECT_EQ(served->bytes, kIndex);
  }
}

TEST(AssetTable, ServesDecompressedBytesAndMimeType) {
  const FixtureTable fixture = site();
  const auto script = serve_asset_request(fixture.table(), "/assets/app-1a2b.js");
  ASSERT_TRUE(script.has_value());
  EXPECT_EQ(script->bytes, kScript);
  EXPECT_EQ(script->mime_type, "text/javascript");

  const auto index = serve_asset_request(fixture.table(), "/");
  ASSERT_TRUE(index.has_value());
  EXPECT_EQ(index->bytes, kIndex);
  EXPECT_EQ(index->mime_type, "text/html");

  const auto font = serve_asset_request(fixture.table(), "/fonts/round.woff2");
  ASSERT_TRUE(font.has_value());
  EXPECT_EQ(font->bytes, std::string("wOF2\0\1", 6));
  EXPECT_EQ(font->mime_type, "font/woff2");

  EXPECT_EQ(lookup_asset(fixture.table(), "/empty.txt"), std::string());
}

TEST(AssetTable, LookupTakesOnlyExactKeys) {
  const FixtureTable fixture = site();
  EXPECT_EQ(lookup_asset(fixture.table(), "/about.html"), "about page");
  EXPECT_FALSE(lookup_asset(fixture.table(), "/about").has_value());
  EXPECT_FALSE(lookup_asset(fixture.table(), "about.html").has_value());
  EXPECT_FALSE(lookup_asset(fixture.table(), "/").has_value());
}

TEST(AssetTable, LargeEntriesDecompressWhole) {
  std::string big;
  std::uint32_t state = 12345;
  for (int i = 0; i < 400'000; ++i) {
    state = state * 1103515245u + 12345u;
    big.push_back(static_cast<char>('a' + (state >> 16) % 7));
  }
  const FixtureTable fixture(
      std::vector<std::pair<std::string, std::string>>{{"/index.html", kIndex}, {"/big.js", big}});
  const auto served = serve_asset_request(fixture.table(), "/big.js");
  ASSERT_TRUE(served.has_value());
  EXPECT_EQ(served->bytes.size(), big.size());
  EXPECT_TRUE(served->bytes == big);
}

TEST(AssetTable, DamagedEntryFailsInsteadOfServingSomethingElse) {
  FixtureTable truncated = site();
  const std::size_t script = 1;  // "/assets/app-1a2b.js" sorts second
  ASSERT_EQ(truncated.entries()[script].key, "/assets/app-1a2b.js");
  truncated.entries()[script].size -= 3;
  EXPECT_FALSE(lookup_asset(truncated.table(), "/assets/app-1a2b.js").has_value());
  EXPECT_FALSE(serve_asset_request(truncated.table(), "/assets/app-1a2b.js").has_value());

  FixtureTable wrong_size = site();
  wrong_size.entries()[script].original_size += 1;
  EXPECT_FALSE(lookup_asset(wrong_size.table(), "/assets/app-1a2b.js").has_value());

  FixtureTable garbage = site();
  garbage.compressed(script).assign(garbage.entries()[script].size, '\xff');
  EXPECT_FALSE(lookup_asset(garbage.table(), "/assets/app-1a2b.js").has_value());
}

TEST(AssetTable, NothingToServeWithoutAnIndexPage) {
  const FixtureTable no_index(
      std::vector<std::pair<std::string, std::string>>{{"/about.html", "about page"}});
  EXPECT_FALSE(serve_asset_request(no_index.table(), "/missing").has_value());
  EXPECT_TRUE(serve_asset_request(no_index.table(), "/about").has_value());
  EXPECT_FALSE(serve_asset_request(AssetTable{}, "/").has_value());
}

TEST(AssetTable, MimeTypesByExtension) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/index.html", "text/html"},
      {"/a/b.js", "text/javascript"},
      {"/a/b.mjs", "text/javascript"},
      {"/a/b.css", "text/css"},
      {"/a/b.json", "application/json"},
      {"/logo.svg", "image/svg+xml"},
      {"/a/b.png", "image/png"},
      {"/a/b.jpg", "image/jpeg"},
      {"/a/B.JPG", "image/jpeg"},
      {"/a/b.webp", "image/webp"},
      {"/a/b.woff2", "font/woff2"},
      {"/favicon.ico", "image/x-icon"},
      {"/a/b.txt", "text/plain"},
      {"/a/b.js.map", "application/json"},
      {"/a/b.wasm", "application/wasm"},
      {"/a/b.d.ts", "application/octet-stream"},
      {"/a.dir/README", "application/octet-stream"},
      {"/noext", "application/octet-stream"},
  };
  for (const auto& [key, type] : cases) EXPECT_EQ(mime_type_for_key(key), type) << key;
}

}  // namespace
}  // namespace nolu::framework
