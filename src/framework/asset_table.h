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
  std::size_t original_size = 0;  // decompressed size, checked after decompression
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

/// Decompressed bytes of the entry with exactly this key, or nothing (also
/// when the stored bytes do not decompress to the recorded size).
std::optional<std::string> lookup_asset(const AssetTable& table, std::string_view key);

/// The MIME type served for a key, by its extension; "application/octet-stream" when unknown.
std::string_view mime_type_for_key(std::string_view key);

/// A request path of app://localhost served through the lookup chain: the
/// path, the path + ".html", the path + "/index.html", then "index.html".
/// `request_path` is the URL's path alone, already percent-decoded (QUrl's
/// FullyDecoded form); it is not decoded again. A path with a ".." segment
/// matches nothing and so ends at "index.html"; nothing outside the table is
/// ever read. Nothing when the table has no "/index.html" or the matched entry
/// is damaged.
std::optional<ServedAsset> serve_asset_request(const AssetTable& table, std::string_view request_path);

}  // namespace nolu::framework
