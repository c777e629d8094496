#include "updater/http_headers.h"

#include <algorithm>

#include "base/text.h"

namespace nolu::updater {
namespace {

bool is_token_char(unsigned char c) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

Status check(std::string_view name, std::string_view value) {
  if (!is_valid_header_name(name)) return Error{"invalid HTTP header name"};
  if (!is_valid_header_value(value)) return Error{"failed to parse header value"};
  return ok_status();
}

}  // namespace

bool is_valid_header_name(std::string_view name) {
  if (name.empty() || name.size() > 65535) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return is_token_char(static_cast<unsigned char>(c)); });
}

bool is_valid_header_value(std::string_view value) {
  return std::all_of(value.begin(), value.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b == '\t' || (b >= 0x20 && b != 0x7F);
  });
}

bool has_header(const HeaderMap& headers, std::string_view name) {
  const std::string wanted = ascii_lower(name);
  return std::any_of(headers.entries.begin(), headers.entries.end(),
                     [&](const auto& entry) { return entry.first == wanted; });
}

Status insert_header(HeaderMap& headers, std::string_view name, std::string_view value) {
  if (Status s = check(name, value); !s) return s;
  std::string key = ascii_lower(name);
  auto& entries = headers.entries;
  // The name keeps the place of its first entry.
  auto first = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == key; });
  if (first == entries.end()) {
    if (entries.size() >= kMaxHeaderEntries) return Error{"too many HTTP headers"};
    entries.emplace_back(std::move(key), std::string(value));
    return ok_status();
  }
  first->second = std::string(value);
  entries.erase(std::remove_if(first + 1, entries.end(), [&](const auto& e) { return e.first == key; }),
                entries.end());
  return ok_status();
}

Status append_header(HeaderMap& headers, std::string_view name, std::string_view value) {
  if (Status s = check(name, value); !s) return s;
  if (headers.entries.size() >= kMaxHeaderEntries) return Error{"too many HTTP headers"};
  headers.entries.emplace_back(ascii_lower(name), std::string(value));
  return ok_status();
}

}  // namespace nolu::updater
