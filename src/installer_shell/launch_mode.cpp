#include "installer_shell/launch_mode.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/text.h"

namespace nolu::installer_shell {

namespace {

// Whether `bytes` starts a valid UTF-8 sequence at `at`; its length or 0.
std::size_t utf8_sequence_length(std::string_view bytes, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  std::uint32_t code = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > bytes.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  if (overlong || surrogate || code > 0x10FFFF) return 0;
  return length;
}

// An argument turned into text: every byte that is not valid UTF-8 becomes U+FFFD.
std::string lossy_text(std::string_view bytes) {
  std::string out;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = utf8_sequence_length(bytes, at);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      ++at;
    } else {
      out.append(bytes.substr(at, length));
      at += length;
    }
  }
  return out;
}

}  // namespace

InstallerLaunchMode parse_installer_arguments(const std::vector<std::string>& argv) {
  InstallerLaunchMode mode;
  constexpr std::string_view kOtaExe = "/otaexe=";
  std::size_t index = 0;
  for (; index < argv.size(); ++index) {
    const std::string_view argument = argv[index];
    if (equals_ignoring_case(argument, "/args")) break;
    if (equals_ignoring_case(argument, "/update")) {
      mode.ota_update = true;
    } else if (equals_ignoring_case(argument, "/r")) {
      mode.restart_requested = true;
    } else if (!mode.ota_exe && argument.size() >= kOtaExe.size() &&
               equals_ignoring_case(argument.substr(0, kOtaExe.size()), kOtaExe)) {
      mode.ota_exe = lossy_text(argument.substr(kOtaExe.size()));
    }
  }
  if (index < argv.size())
    mode.args.assign(argv.begin() + static_cast<std::ptrdiff_t>(index) + 1, argv.end());
  return mode;
}

std::string startup_log_line(const InstallerLaunchMode& mode) {
  const auto flag = [](bool on) { return on ? "true" : "false"; };
  return std::string("installer shell ota_update=") + flag(mode.ota_update) +
         " restart_requested=" + flag(mode.restart_requested) +
         " app_argument_count=" + std::to_string(mode.args.size());
}

}  // namespace nolu::installer_shell
