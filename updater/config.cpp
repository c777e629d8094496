#include "updater/config.h"

#include <array>
#include <string_view>

#include "updater/json_fields.h"

namespace nolu::updater {
namespace {

using strict_json::Value;
const strict_json::Path kRoot;

Error type_error(const Value& found, std::string_view expected) {
  return strict_json::type_error(found, expected, kRoot);
}

Error duplicate_field(std::string_view name) { return Error{"duplicate field `" + std::string(name) + "`"}; }

Result<bool> read_switch(const Value& value) { return strict_json::read_bool(value, kRoot); }

Result<std::vector<Url>> read_endpoints(const Value& value) {
  if (!value.is_array()) return type_error(value, "a sequence");
  std::vector<Url> endpoints;
  for (const Value& element : value) {
    if (!element.is_string()) return type_error(element, "a string representing an URL");
    auto url = parse_url_field(element.get_ref<const std::string&>());
    if (!url) return Error{url.error()};
    endpoints.push_back(std::move(url).value());
  }
  return endpoints;
}

Result<std::vector<std::string>> read_installer_args(const Value& value) {
  if (!value.is_array()) return type_error(value, "a sequence");
  std::vector<std::string> args;
  for (const Value& element : value) {
    auto text = strict_json::read_string(element, kRoot);
    if (!text) return Error{text.error()};
    args.push_back(std::move(text).value());
  }
  return args;
}

Result<WindowsUpdateInstallMode> install_mode_named(const std::string& name) {
  if (name == "basicUi") return WindowsUpdateInstallMode::basic_ui;
  if (name == "quiet") return WindowsUpdateInstallMode::quiet;
  if (name == "passive") return WindowsUpdateInstallMode::passive;
  return strict_json::unknown_variant(name, {"basicUi", "quiet", "passive"}, kRoot);
}

Result<WindowsUpdateInstallMode> read_install_mode(const Value& value) {
  if (value.is_string()) return install_mode_named(value.get<std::string>());
  if (value.is_object()) {
    if (value.size() != 1) return strict_json::value_error(value, "map with a single key", kRoot);
    const auto only = value.begin();
    auto mode = install_mode_named(only.key());
    if (!mode) return mode;
    if (!only.value().is_null()) return type_error(only.value(), "unit");
    return mode;
  }
  return type_error(value, "string or map");
}

Result<WindowsConfig> read_windows_config(const Value& value) {
  WindowsConfig windows;
  auto read_field = [&windows](std::size_t index, const Value& element) -> Status {
    if (index == 0) {
      auto args = read_installer_args(element);
      if (!args) return Error{args.error()};
      windows.installer_args = std::move(args).value();
    } else {
      auto mode = read_install_mode(element);
      if (!mode) return Error{mode.error()};
      windows.install_mode = mode.value();
    }
    return ok_status();
  };
  if (value.is_array()) {
    for (std::size_t i = 0; i < value.size() && i < 2; ++i) {
      if (Status s = read_field(i, value[i]); !s) return Error{s.error()};
    }
    if (value.size() > 2) return strict_json::too_many_elements(value.size(), kRoot);
    return windows;
  }
  static constexpr std::array<std::string_view, 2> kNames = {"installerArgs", "installMode"};
  std::array<bool, 2> seen{};
  for (const auto& [key, element] : value.items()) {
    std::size_t index;
    if (key == "installerArgs" || key == "installer-args") {
      index = 0;
    } else if (key == "installMode" || key == "install-mode") {
      index = 1;
    } else {
      continue;
    }
    if (seen[index]) return duplicate_field(kNames[index]);
    seen[index] = true;
    if (Status s = read_field(index, element); !s) return Error{s.error()};
  }
  return windows;
}

Result<std::optional<WindowsConfig>> read_windows(const Value& value) {
  if (value.is_null()) return std::optional<WindowsConfig>{};
  if (!value.is_object() && !value.is_array()) return type_error(value, "struct WindowsConfig");
  auto windows = read_windows_config(value);
  if (!windows) return Error{windows.error()};
  return std::optional<WindowsConfig>(std::move(windows).value());
}

// Fields in declared order, which is also the array form's order.
enum ConfigField : std::size_t { kInsecure, kInvalidCerts, kInvalidHostnames, kEndpoints, kPubkey, kWindows };
constexpr std::array<std::string_view, 6> kFieldNames = {"dangerousInsecureTransportProtocol",
                                                         "dangerousAcceptInvalidCerts",
                                                         "dangerousAcceptInvalidHostnames",
                                                         "endpoints",
                                                         "pubkey",
                                                         "windows"};

std::optional<std::size_t> field_of_key(std::string_view key) {
  for (std::size_t i = 0; i < kFieldNames.size(); ++i) {
    if (key == kFieldNames[i]) return i;
  }
  if (key == "dangerous-insecure-transport-protocol") return kInsecure;
  if (key == "dangerous-accept-invalid-certs") return kInvalidCerts;
  if (key == "dangerous-accept-invalid-hostnames") return kInvalidHostnames;
  return std::nullopt;
}

Status read_config_field(Config& config, std::size_t field, const Value& value) {
  switch (field) {
    case kInsecure:
      return store_field(read_switch(value), config.dangerous_insecure_transport_protocol);
    case kInvalidCerts:
      return store_field(read_switch(value), config.dangerous_accept_invalid_certs);
    case kInvalidHostnames:
      return store_field(read_switch(value), config.dangerous_accept_invalid_hostnames);
    case kEndpoints:
      return store_field(read_endpoints(value), config.endpoints);
    case kPubkey:
      return store_field(strict_json::read_string(value, kRoot), config.pubkey);
    default:
      return store_field(read_windows(value), config.windows);
  }
}

Result<Config> read_object_form(const Value& value) {
  Config config;
  std::array<bool, 6> seen{};
  // The object keeps its keys in ascending byte order: the first faulty key decides.
  for (const auto& [key, element] : value.items()) {
    const auto field = field_of_key(key);
    if (!field) continue;
    if (seen[*field]) return duplicate_field(kFieldNames[*field]);
    seen[*field] = true;
    if (Status s = read_config_field(config, *field, element); !s) return Error{s.error()};
  }
  if (!seen[kPubkey]) return Error{"missing field `pubkey`"};
  return config;
}

Result<Config> read_array_form(const Value& value) {
  Config config;
  for (std::size_t i = 0; i < value.size() && i < kFieldNames.size(); ++i) {
    if (Status s = read_config_field(config, i, value[i]); !s) return Error{s.error()};
  }
  if (value.size() > kFieldNames.size()) return strict_json::too_many_elements(value.size(), kRoot);
  // The switches and endpoints may be left out at the end; pubkey and windows may not.
  if (value.size() <= kPubkey) return strict_json::too_few_elements(kPubkey, "Config", 6, kRoot);
  if (value.size() == kWindows) return strict_json::too_few_elements(kWindows, "Config", 6, kRoot);
  return config;
}

}  // namespace

UpdaterStatus check_endpoint_transport(const std::vector<Url>& endpoints,
                                       bool dangerous_insecure_transport_protocol) {
  if (dangerous_insecure_transport_protocol) return Unit{};
  for (const Url& endpoint : endpoints) {
    if (endpoint.scheme != "https") return updater_error(UpdaterErrorKind::InsecureEndpoint);
  }
  return Unit{};
}

Result<Config> read_updater_config(const Value& value) {
  Result<Config> read = value.is_object()  ? read_object_form(value)
                        : value.is_array() ? read_array_form(value)
                                           : Result<Config>(type_error(value, "struct Config"));
  if (!read) return read;
  if (auto transport = check_endpoint_transport(read.value().endpoints,
                                                read.value().dangerous_insecure_transport_protocol);
      !transport) {
    return updater_error_to_config_error(transport.error());
  }
  return read;
}

}  // namespace nolu::updater
