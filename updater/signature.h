#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "updater/updater_error.h"

// Minisign verification of a downloaded package. The signature and the key
// are both base64 texts; distinct types keep them from being swapped.
namespace nolu::updater {

/// The release's signature: base64 of a minisign signature file.
struct ReleaseSignature {
  explicit ReleaseSignature(std::string base64) : text(std::move(base64)) {}
  std::string text;
};

/// The configured public key: base64 of a minisign public-key file.
struct UpdatePublicKey {
  explicit UpdatePublicKey(std::string base64) : text(std::move(base64)) {}
  std::string text;
};

/// What a verified signature vouches for beyond the bytes.
struct VerifiedSignature {
  std::string trusted_comment;  // the text after "trusted comment: "
};

/// The text a base64 text encodes: Base64Decode with the decoder's message,
/// or SignatureNotText (quoting the given text) when it is not UTF-8.
UpdaterResult<std::string> decode_base64_text(std::string_view text);

/// Verifies the package against the signature with the key, legacy ("Ed")
/// and prehashed ("ED") signatures alike, the global signature over the
/// trusted comment included. Fails with Base64Decode, SignatureNotText or
/// SignatureRejected.
UpdaterResult<VerifiedSignature> verify_update_signature(std::span<const std::uint8_t> package,
                                                         const ReleaseSignature& signature,
                                                         const UpdatePublicKey& public_key);

/// The releases a trusted comment names: the values of its "version:<V>"
/// tokens (blank- or tab-separated), in order.
std::vector<std::string> signed_release_versions(const VerifiedSignature& verified);

/// A signature proves the package is ours, not which release it is: its
/// trusted comment must hold the token "version:<version>" (blank- or
/// tab-separated), else SignatureNotForRelease.
UpdaterStatus check_signed_release(const VerifiedSignature& verified, std::string_view version);

/// What the download commands run on a received package: the signature check,
/// then the release binding for the offered version.
UpdaterStatus verify_release_package(std::span<const std::uint8_t> package, const ReleaseSignature& signature,
                                     const UpdatePublicKey& public_key, std::string_view version);

}  // namespace nolu::updater
