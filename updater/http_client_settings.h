#pragma once

#include <functional>
#include <optional>
#include <string>

#include "updater/duration.h"
#include "updater/url.h"

namespace nolu::updater {

/// What an HTTP client of the updater is built from; a client hook may
/// change it just before the client is made.
struct HttpClientSettings {
  std::string user_agent;
  bool accept_invalid_certs = false;
  bool accept_invalid_hostnames = false;
  std::optional<Duration> timeout;
  std::optional<Url> proxy;
  bool no_proxy = false;
};

using ClientHook = std::function<HttpClientSettings(HttpClientSettings)>;

}  // namespace nolu::updater
