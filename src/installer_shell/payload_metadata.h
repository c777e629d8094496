#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace nolu::installer_shell {

/// What the installer reads of the payload metadata.
struct PayloadVerification {
  std::string main_binary_sha256;
};

/// One JSON object with a string `main_binary_sha256` (once); other members
/// are skipped, only JSON white space may follow.
Result<PayloadVerification> parse_payload_verification(std::string_view text);

/// The expected digest of the installed program from a metadata text: 64
/// hexadecimal digits, case kept. Any defect is the bare
/// "INSTALL_PAYLOAD_MISSING".
Result<std::string> read_payload_metadata(std::string_view metadata_text);

/// The digest of the carried package (`sha256`), 64 hexadecimal digits;
/// anything else is "INSTALL_PAYLOAD_EXTRACT_FAILED": the package is not
/// started without it.
Result<std::string> read_package_digest(std::string_view metadata_text);

}  // namespace nolu::installer_shell
