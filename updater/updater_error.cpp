#include "updater/updater_error.h"

#include "updater/quoted_text.h"

namespace nolu::updater {

UpdaterError updater_error(UpdaterErrorKind kind, std::string text) {
  return UpdaterError{kind, std::move(text), {}};
}

UpdaterError no_fallback_platform(std::vector<std::string> keys) {
  return UpdaterError{UpdaterErrorKind::NoFallbackPlatform, {}, std::move(keys)};
}

std::string format_updater_error(const UpdaterError& error) {
  using enum UpdaterErrorKind;
  switch (error.kind) {
    case NoEndpoints:
      return "Updater does not have any endpoints set.";
    case NoValidRelease:
      return "Could not fetch a valid release JSON from the remote";
    case ExtractPathUnknown:
      return "Failed to determine updater package extract path.";
    case PlatformNotFound:
      return "the platform `" + error.text + "` was not found in the response `platforms` object";
    case NoFallbackPlatform: {
      std::string list = "[";
      for (std::size_t i = 0; i < error.keys.size(); ++i) {
        if (i > 0) list += ", ";
        list += quoted_text(error.keys[i]);
      }
      list += ']';
      return "None of the fallback platforms `" + list + "` were found in the response `platforms` object";
    }
    case Network:
      return "`" + error.text + "`";
    case SignatureNotText:
      return "The signature " + error.text +
             " could not be decoded, please check if it is a valid base64 string. The signature must be "
             "the whole contents of the release's .sig file, given as a string.";
    case SignatureNotForRelease:
      return "The signature does not belong to release " + error.text;
    case BinaryNotInArchive:
      return "binary for the current target not found in the archive";
    case InvalidPackageFormat:
      return "invalid updater binary format";
    case BadHeaderValue:
      return "failed to parse header value";
    case BadHeaderName:
      return "invalid HTTP header name";
    case DateFormat:
      return "Failed to format date";
    case InsecureEndpoint:
      return "The configured updater endpoint must use a secure protocol like `https`.";
    case Io:
    case Json:
    case InvalidUrl:
    case HttpClient:
    case SignatureRejected:
    case Base64Decode:
    case Archive:
    case RequestBuild:
    case Framework:
      return error.text;
  }
  return error.text;
}

nlohmann::json updater_error_to_json(const UpdaterError& error) { return format_updater_error(error); }

Error updater_error_to_config_error(const UpdaterError& error) { return Error{format_updater_error(error)}; }

}  // namespace nolu::updater
