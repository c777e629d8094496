#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace nolu::framework {

/// One embedded file: its key (path below the web build's root with a leading
/// "/") and its Brotli-compressed bytes, linked into the program image.
struct AssetEntry {
  std::string_view key;
  const unsigned char* data = nullptr;
  std::size_t size = 0;
};

/// The embedded web interface, sorted by key; lookups need no lock.
struct AssetTable {
  const AssetEntry* entries = nullptr;
  std::size_t count = 0;
};

/// A served asset: its normalised key, decompressed bytes and MIME type.
struct ServedAsset {
  std::string key;
  std::string bytes;
  std::string mime_type;
};

/// Decompressed bytes of the entry with exactly this key, or nothing.
std::optional<std::string> lookup_asset(const AssetTable& table, std::string_view key);

/// A request path of app://localhost served through the lookup chain: the
/// path, the path + ".html", the path + "/index.html", then "index.html".
/// Nothing outside the table is ever read.
std::optional<ServedAsset> serve_asset_request(const AssetTable& table, std::string_view request_path);

}  // namespace nolu::framework
