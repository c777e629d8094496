#include "updater/installer_command_line.h"

namespace nolu::updater {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the valid UTF-8 sequence at `at`, or 0.
std::size_t utf8_sequence_length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no encoded surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char c = byte(at + i);
    if (i == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF)) return 0;
  }
  return length;
}

}  // namespace

std::string valid_utf8_text(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = utf8_sequence_length(bytes, at);
    if (length == 0) {
      text += kReplacement;
      ++at;
    } else {
      text.append(bytes.substr(at, length));
      at += length;
    }
  }
  return text;
}

std::string quote_nsis_argument(std::string_view argument) {
  const std::string text = valid_utf8_text(argument);
  const bool quoted = text.empty() || text.find_first_of(" \t/") != std::string::npos;
  std::string out;
  if (quoted) out += '"';
  std::size_t backslashes = 0;
  for (char c : text) {
    if (c == '\\') {
      out += c;
      ++backslashes;
    } else if (c == '"') {
      out.append(backslashes + 1, '\\');
      out += c;
      backslashes = 0;
    } else {
      out += c;
      backslashes = 0;
    }
  }
  if (quoted) {
    out.append(backslashes, '\\');
    out += '"';
  }
  return out;
}

std::string quote_msi_property_argument(std::string_view argument) {
  const std::string text = valid_utf8_text(argument);
  if (text.empty()) return "\"\"\"\"";
  if (text.find_first_of(" \"") == std::string::npos) return text;
  std::string escaped;
  for (char c : text) {
    if (c == '"')
      escaped += "\"\"\"\"";
    else
      escaped += c;
  }
  const std::size_t equals = escaped.find('=');
  if (escaped.starts_with('-') && equals != std::string::npos)
    return escaped.substr(0, equals) + "=\"\"" + escaped.substr(equals + 1) + "\"\"";
  return "\"\"" + escaped + "\"\"";
}

std::string build_installer_parameters(InstallerKind kind, std::string_view package_path,
                                       WindowsUpdateInstallMode mode,
                                       const std::vector<std::string>& installer_args,
                                       const std::vector<std::string>& program_args) {
  std::vector<std::string> items;
  if (kind == InstallerKind::Nsis) {
    if (mode == WindowsUpdateInstallMode::quiet) items = {"/S", "/R"};
    if (mode == WindowsUpdateInstallMode::passive) items = {"/P", "/R"};
    items.emplace_back("/UPDATE");
    items.insert(items.end(), installer_args.begin(), installer_args.end());
    items.emplace_back("/ARGS");
    for (const std::string& arg : program_args) items.push_back(quote_nsis_argument(arg));
  } else {
    items = {"/i", std::string(package_path)};
    items.emplace_back(mode == WindowsUpdateInstallMode::basic_ui ? "/qb+"
                       : mode == WindowsUpdateInstallMode::quiet  ? "/quiet"
                                                                  : "/passive");
    items.emplace_back("/promptrestart");
    items.insert(items.end(), installer_args.begin(), installer_args.end());
    items.emplace_back("AUTOLAUNCHAPP=True");
    std::string property = "LAUNCHAPPARGS=\"";
    for (std::size_t i = 0; i < program_args.size(); ++i) {
      if (i > 0) property += ' ';
      property += quote_msi_property_argument(program_args[i]);
    }
    items.push_back(property + "\"");
  }
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += ' ';
    text += items[i];
  }
  return text;
}

std::vector<std::string> split_windows_command_line(std::string_view text) {
  std::vector<std::string> args;
  std::string current;
  bool in_argument = false;
  bool in_quotes = false;
  std::size_t backslashes = 0;
  for (char c : text) {
    if (c == '\\') {
      ++backslashes;
      in_argument = true;
      continue;
    }
    if (c == '"') {
      current.append(backslashes / 2, '\\');
      if (backslashes % 2 == 1)
        current += '"';
      else
        in_quotes = !in_quotes;
      backslashes = 0;
      in_argument = true;
      continue;
    }
    current.append(backslashes, '\\');
    backslashes = 0;
    if ((c == ' ' || c == '\t') && !in_quotes) {
      if (in_argument) args.push_back(std::move(current));
      current.clear();
      in_argument = false;
      continue;
    }
    current += c;
    in_argument = true;
  }
  current.append(backslashes, '\\');
  if (in_argument) args.push_back(std::move(current));
  return args;
}

}  // namespace nolu::updater
