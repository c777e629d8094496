#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

// Absolute URLs by the WHATWG URL standard's basic parser, without a base URL
// or state overrides: what the updater needs to read endpoints, download
// addresses and proxies.
namespace nolu::updater {

struct Url {
  std::string scheme;  // lower case
  std::string username;
  std::string password;
  std::optional<std::string> host;    // serialised: a domain, 1.2.3.4, [::1], an opaque host or ""
  std::optional<std::uint16_t> port;  // absent when not given or the scheme's default
  std::vector<std::string> path;      // segments; unused when opaque_path is set
  std::optional<std::string> opaque_path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  bool operator==(const Url&) const = default;
};

/// Parses an absolute URL. Scheme and domain come out in lower case, a domain
/// with other than ASCII letters in its IDNA form, and braces in the path
/// percent-encoded (those of the query stay). The error texts are fixed:
/// "relative URL without a base", "empty host", "invalid port number",
/// "invalid IPv4 address", "invalid IPv6 address", "invalid domain character",
/// "invalid international domain name", "URLs more than 4 GB are not supported".
Result<Url> parse_url(std::string_view text);

/// The serialised URL (the href).
std::string url_text(const Url& url);

/// http, https, ws, wss, ftp and file: the schemes with hosts and hierarchical paths.
bool is_special_scheme(std::string_view scheme);

}  // namespace nolu::updater
