#pragma once

#include <optional>
#include <string>
#include <string_view>

// What this build trusts beyond its configuration. A test build (option
// NOLU_UPDATER_TEST_KEYS) trusts the keys made in its own build folder, so
// that the local stand-in can publish signed releases over HTTPS; a release
// build (NOLU_RELEASE) trusts the configured key and the system's certificates only.
namespace nolu::updater {

/// The update-signing key that replaces the configured one: the base64 of a
/// minisign public-key file; none in a release build.
std::optional<std::string> build_update_public_key();

/// Certificates (PEM) trusted beside the system store; empty in a release build.
std::string_view build_trusted_certificates();

}  // namespace nolu::updater
