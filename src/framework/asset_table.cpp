#include "framework/asset_table.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include <brotli/decode.h>

#include "base/text.h"

namespace nolu::framework {
namespace {

const AssetEntry* find_entry(const AssetTable& table, std::string_view key) {
  const AssetEntry* begin = table.entries;
  const AssetEntry* end = table.entries + table.count;
  const AssetEntry* it = std::lower_bound(
      begin, end, key, [](const AssetEntry& entry, std::string_view k) { return entry.key < k; });
  if (it == end || it->key != key) return nullptr;
  return it;
}

std::optional<std::string> decompress(const AssetEntry& entry) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (state == nullptr) return std::nullopt;

  std::string out;
  out.reserve(entry.original_size);
  const std::uint8_t* next_in = entry.data;
  std::size_t available_in = entry.size;
  std::array<std::uint8_t, 64 * 1024> chunk{};
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    std::uint8_t* next_out = chunk.data();
    std::size_t available_out = chunk.size();
    result =
        BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - available_out);
  }
  BrotliDecoderDestroyInstance(state);

  // Truncated or trailing bytes mean the image does not hold what the build put there.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0) return std::nullopt;
  if (entry.original_size != 0 && out.size() != entry.original_size) return std::nullopt;
  return out;
}

// The table key of a relative path: forward slashes, one leading "/", no empty
// or "." segments. A ".." segment or a NUL byte matches no key.
std::optional<std::string> normalise_key(std::string_view path) {
  std::string key;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view segment = path.substr(start, end - start);
    if (segment == "..") return std::nullopt;
    if (segment.find('\0') != std::string_view::npos) return std::nullopt;
    if (!segment.empty() && segment != ".") {
      key.push_back('/');
      key.append(segment);
    }
    start = end + 1;
  }
  if (key.empty()) return std::nullopt;
  return key;
}

std::string lower_extension(std::string_view key) {
  const std::size_t slash = key.rfind('/');
  const std::size_t dot = key.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return ascii_lower(key.substr(dot + 1));
}

}  // namespace

std::optional<std::string> lookup_asset(const AssetTable& table, std::string_view key) {
  const AssetEntry* entry = find_entry(table, key);
  if (entry == nullptr) return std::nullopt;
  return decompress(*entry);
}

std::string_view mime_type_for_key(std::string_view key) {
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {"html", "text/html"},        {"htm", "text/html"},     {"js", "text/javascript"},
      {"mjs", "text/javascript"},   {"css", "text/css"},      {"json", "application/json"},
      {"map", "application/json"},  {"svg", "image/svg+xml"}, {"png", "image/png"},
      {"jpg", "image/jpeg"},        {"jpeg", "image/jpeg"},   {"webp", "image/webp"},
      {"woff2", "font/woff2"},      {"ico", "image/x-icon"},  {"txt", "text/plain"},
      {"wasm", "application/wasm"},
  };
  const std::string ext = lower_extension(key);
  for (const auto& [extension, type] : kTypes) {
    if (extension == ext) return type;
  }
  return "application/octet-stream";
}

std::optional<ServedAsset> serve_asset_request(const AssetTable& table, std::string_view request_path) {
  std::string path(request_path);
  if (path.starts_with('/')) path.erase(0, 1);
  if (path.empty()) path = "index.html";
  const std::array<std::string, 4> candidates = {path, path + ".html", path + "/index.html", "index.html"};

  for (const std::string& candidate : candidates) {
    const std::optional<std::string> key = normalise_key(candidate);
    if (!key) continue;
    const AssetEntry* entry = find_entry(table, *key);
    if (entry == nullptr) continue;
    // A damaged entry fails the request rather than passing off another file in its place.
    std::optional<std::string> bytes = decompress(*entry);
    if (!bytes) return std::nullopt;
    return ServedAsset{*key, std::move(*bytes), std::string(mime_type_for_key(*key))};
  }
  return std::nullopt;
}

}  // namespace nolu::framework
