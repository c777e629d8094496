#include "updater/signature.h"

#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include <sodium.h>

#include "updater/base64.h"

namespace nolu::updater {
namespace {

constexpr std::string_view kTrustedCommentPrefix = "trusted comment: ";
constexpr std::size_t kKeyIdBytes = 8;

UpdaterError rejected(std::string text) {
  return updater_error(UpdaterErrorKind::SignatureRejected, std::move(text));
}
UpdaterError invalid_encoding() { return rejected("Invalid encoding in minisign data"); }
UpdaterError unsupported_algorithm() {
  return rejected("This signature algorithm is not supported by this implementation");
}
UpdaterError verification_failed() { return rejected("The signature verification failed"); }

bool is_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    std::size_t extra;
    char32_t min;
    char32_t c;
    if (b0 < 0x80) {
      ++i;
      continue;
    } else if ((b0 & 0xE0) == 0xC0) {
      extra = 1, min = 0x80, c = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
      extra = 2, min = 0x800, c = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
      extra = 3, min = 0x10000, c = b0 & 0x07;
    } else {
      return false;
    }
    if (i + extra >= text.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(text[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      c = (c << 6) | (b & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

// Lines split at "\n", a "\r" before it dropped; no line after a final "\n".
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r' && end != std::string_view::npos) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::optional<std::string> decode_exact(std::string_view base64, std::size_t length) {
  auto bytes = decode_base64(base64);
  if (!bytes || bytes.value().size() != length) return std::nullopt;
  return std::move(bytes).value();
}

bool valid_algorithm(std::string_view bytes) {
  return bytes[0] == 'E' && (bytes[1] == 'd' || bytes[1] == 'D');
}

struct MinisignPublicKey {
  std::string key_id;
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> key{};
};

struct MinisignSignature {
  bool prehashed = false;
  std::string key_id;
  std::string signature;  // 64 bytes
  std::string trusted_comment;
  std::string global_signature;  // 64 bytes
};

UpdaterResult<MinisignPublicKey> read_public_key(std::string_view text) {
  const auto lines = split_lines(text);
  if (lines.size() < 2) return invalid_encoding();
  const auto bytes = decode_exact(lines[1], 2 + kKeyIdBytes + crypto_sign_PUBLICKEYBYTES);
  if (!bytes) return invalid_encoding();
  if (!valid_algorithm(*bytes)) return unsupported_algorithm();
  MinisignPublicKey key;
  key.key_id = bytes->substr(2, kKeyIdBytes);
  std::memcpy(key.key.data(), bytes->data() + 2 + kKeyIdBytes, key.key.size());
  return key;
}

UpdaterResult<MinisignSignature> read_signature(std::string_view text) {
  const auto lines = split_lines(text);
  if (lines.size() < 4) return invalid_encoding();
  const auto signature = decode_exact(lines[1], 2 + kKeyIdBytes + crypto_sign_BYTES);
  if (!signature) return invalid_encoding();
  const auto global = decode_exact(lines[3], crypto_sign_BYTES);
  if (!global || !lines[2].starts_with(kTrustedCommentPrefix)) return invalid_encoding();
  if (!valid_algorithm(*signature)) return unsupported_algorithm();
  MinisignSignature read;
  read.prehashed = (*signature)[1] == 'D';
  read.key_id = signature->substr(2, kKeyIdBytes);
  read.signature = signature->substr(2 + kKeyIdBytes);
  read.trusted_comment = std::string(lines[2].substr(kTrustedCommentPrefix.size()));
  read.global_signature = *global;
  return read;
}

bool ed25519_verify(std::string_view signature, const unsigned char* message, std::size_t length,
                    const MinisignPublicKey& key) {
  return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()), message,
                                     length, key.key.data()) == 0;
}

}  // namespace

UpdaterResult<std::string> decode_base64_text(std::string_view text) {
  auto bytes = decode_base64(text);
  if (!bytes) return updater_error(UpdaterErrorKind::Base64Decode, bytes.error());
  if (!is_utf8(bytes.value())) return updater_error(UpdaterErrorKind::SignatureNotText, std::string(text));
  return std::move(bytes).value();
}

UpdaterResult<VerifiedSignature> verify_update_signature(std::span<const std::uint8_t> package,
                                                         const ReleaseSignature& signature,
                                                         const UpdatePublicKey& public_key) {
  auto key_text = decode_base64_text(public_key.text);
  if (!key_text) return std::move(key_text).error();
  auto key = read_public_key(key_text.value());
  if (!key) return std::move(key).error();
  auto signature_text = decode_base64_text(signature.text);
  if (!signature_text) return std::move(signature_text).error();
  auto sig = read_signature(signature_text.value());
  if (!sig) return std::move(sig).error();

  if (sig.value().key_id != key.value().key_id) {
    return rejected("The signature was created with a different key than the one provided");
  }
  if (sodium_init() < 0) return verification_failed();
  const MinisignSignature& s = sig.value();
  if (s.prehashed) {
    std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash(digest.data(), digest.size(), package.data(), package.size(), nullptr, 0);
    if (!ed25519_verify(s.signature, digest.data(), digest.size(), key.value())) return verification_failed();
  } else if (!ed25519_verify(s.signature, package.data(), package.size(), key.value())) {
    return verification_failed();
  }
  const std::string global_message = s.signature + s.trusted_comment;
  if (!ed25519_verify(s.global_signature, reinterpret_cast<const unsigned char*>(global_message.data()),
                      global_message.size(), key.value())) {
    return verification_failed();
  }
  return VerifiedSignature{s.trusted_comment};
}

std::vector<std::string> signed_release_versions(const VerifiedSignature& verified) {
  constexpr std::string_view kToken = "version:";
  std::vector<std::string> versions;
  std::string_view rest = verified.trusted_comment;
  while (!rest.empty()) {
    const std::size_t start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) break;
    rest.remove_prefix(start);
    const std::size_t end = rest.find_first_of(" \t");
    const std::string_view token = rest.substr(0, end);
    if (token.starts_with(kToken)) versions.emplace_back(token.substr(kToken.size()));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end);
  }
  return versions;
}

UpdaterStatus check_signed_release(const VerifiedSignature& verified, std::string_view version) {
  for (const std::string& signed_version : signed_release_versions(verified))
    if (signed_version == version) return Unit{};
  return updater_error(UpdaterErrorKind::SignatureNotForRelease, std::string(version));
}

UpdaterStatus verify_release_package(std::span<const std::uint8_t> package, const ReleaseSignature& signature,
                                     const UpdatePublicKey& public_key, std::string_view version) {
  auto verified = verify_update_signature(package, signature, public_key);
  if (!verified) return std::move(verified).error();
  return check_signed_release(verified.value(), version);
}

}  // namespace nolu::updater
