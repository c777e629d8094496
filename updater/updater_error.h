#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"

// The updater's one error type. A failure leaves the updater only as its
// message text; the kind exists so callers and tests can tell failures apart.
namespace nolu::updater {

enum class UpdaterErrorKind {
  NoEndpoints,
  Io,
  Json,
  NoValidRelease,
  ExtractPathUnknown,
  InvalidUrl,
  HttpClient,
  PlatformNotFound,
  NoFallbackPlatform,
  Network,
  SignatureRejected,
  Base64Decode,
  SignatureNotText,
  SignatureNotForRelease,
  Archive,
  BinaryNotInArchive,
  InvalidPackageFormat,
  RequestBuild,
  BadHeaderValue,
  BadHeaderName,
  DateFormat,
  InsecureEndpoint,
  Framework,
};

/// One failure. `text` is what the kind carries: a wrapped component's own
/// message, a platform key, the text that failed to decode, a release
/// version, or the download status message; `keys` only for
/// NoFallbackPlatform. Kinds with a fixed message carry nothing.
struct UpdaterError {
  UpdaterErrorKind kind = UpdaterErrorKind::Io;
  std::string text;
  std::vector<std::string> keys;

  bool operator==(const UpdaterError&) const = default;
};

UpdaterError updater_error(UpdaterErrorKind kind, std::string text = {});
UpdaterError no_fallback_platform(std::vector<std::string> keys);

/// The message of an error, the only form in which it reaches a page or a log.
std::string format_updater_error(const UpdaterError& error);

/// The error reply of the updater's page commands: a JSON string.
nlohmann::json updater_error_to_json(const UpdaterError& error);

/// The configuration reader's error, carrying the message unchanged.
Error updater_error_to_config_error(const UpdaterError& error);

/// An UpdaterError or a value: the tree's result with the updater's record as its error.
template <typename T>
using UpdaterResult = Result<T, UpdaterError>;

using UpdaterStatus = UpdaterResult<Unit>;

}  // namespace nolu::updater
