#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/strict_json.h"
#include "updater/updater_error.h"
#include "updater/url.h"

// The updater's fixed settings: the entry "updater" of the configuration's
// plugins, read once while the application is built.
namespace nolu::updater {

/// How much user interface the installer shows. JSON: "basicUi", "quiet", "passive".
enum class WindowsUpdateInstallMode : std::uint8_t { basic_ui = 0, quiet = 1, passive = 2 };

struct WindowsConfig {
  std::vector<std::string> installer_args;
  WindowsUpdateInstallMode install_mode = WindowsUpdateInstallMode::passive;

  bool operator==(const WindowsConfig&) const = default;
};

/// Never changed once read; whoever needs it keeps a copy.
struct Config {
  bool dangerous_insecure_transport_protocol = false;
  bool dangerous_accept_invalid_certs = false;
  bool dangerous_accept_invalid_hostnames = false;
  std::vector<Url> endpoints;
  std::string pubkey;  // base64 of a minisign public-key file; examined only by the signature check
  std::optional<WindowsConfig> windows;

  bool operator==(const Config&) const = default;
};

/// Reads the entry in object form (camelCase keys, kebab-case for multi-word
/// ones, others skipped) or array form (fields in declared order), then
/// applies check_endpoint_transport. The error is the first fault met.
Result<Config> read_updater_config(const strict_json::Value& value);

/// Unless insecure transport is allowed, every endpoint must be https;
/// otherwise InsecureEndpoint.
UpdaterStatus check_endpoint_transport(const std::vector<Url>& endpoints,
                                       bool dangerous_insecure_transport_protocol);

}  // namespace nolu::updater
