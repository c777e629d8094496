#include "installer_shell/payload_metadata.h"

#include "base/strict_json.h"

namespace nolu::installer_shell {

namespace {

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

Result<PayloadVerification> parse_payload_verification(std::string_view text) {
  auto value = strict_json::parse(text);
  if (!value) return fail(value.error());
  const strict_json::Value& object = value.value();
  if (!object.is_object()) return fail("invalid type: expected struct PayloadVerification");
  const auto found = object.find("main_binary_sha256");
  if (found == object.end()) return fail("missing field `main_binary_sha256`");
  if (!found->is_string()) return fail("invalid type: expected a string for `main_binary_sha256`");
  return PayloadVerification{found->get<std::string>()};
}

Result<std::string> read_payload_metadata(std::string_view metadata_text) {
  auto verification = parse_payload_verification(metadata_text);
  if (!verification) return fail("INSTALL_PAYLOAD_MISSING");
  std::string digest = std::move(verification.value().main_binary_sha256);
  if (digest.size() != 64) return fail("INSTALL_PAYLOAD_MISSING");
  for (const char c : digest) {
    if (!is_hex_digit(c)) return fail("INSTALL_PAYLOAD_MISSING");
  }
  return digest;
}

Result<std::string> read_package_digest(std::string_view metadata_text) {
  auto value = strict_json::parse(metadata_text);
  if (!value || !value.value().is_object()) return fail("INSTALL_PAYLOAD_EXTRACT_FAILED");
  const auto found = value.value().find("sha256");
  if (found == value.value().end() || !found->is_string()) return fail("INSTALL_PAYLOAD_EXTRACT_FAILED");
  std::string digest = found->get<std::string>();
  if (digest.size() != 64) return fail("INSTALL_PAYLOAD_EXTRACT_FAILED");
  for (const char c : digest) {
    if (!is_hex_digit(c)) return fail("INSTALL_PAYLOAD_EXTRACT_FAILED");
  }
  return digest;
}

}  // namespace nolu::installer_shell
