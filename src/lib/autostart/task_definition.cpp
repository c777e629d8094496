#include "lib/autostart/task_definition.h"

#include <cstdint>

namespace nolu {
namespace {

constexpr std::string_view kTaskNamespace = "http://schemas.microsoft.com/windows/2004/02/mit/task";

void append_unit(std::string& out, std::uint32_t unit) {
  out += static_cast<char>(unit & 0xff);
  out += static_cast<char>(unit >> 8);
}

// One code point from UTF-8 at `i`, advancing it; none for a malformed sequence.
std::optional<std::uint32_t> next_code_point(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byte(i);
  std::size_t length;
  std::uint32_t point;
  if (lead < 0x80) {
    ++i;
    return lead;
  } else if ((lead & 0xe0) == 0xc0) {
    length = 2;
    point = lead & 0x1f;
  } else if ((lead & 0xf0) == 0xe0) {
    length = 3;
    point = lead & 0x0f;
  } else if ((lead & 0xf8) == 0xf0) {
    length = 4;
    point = lead & 0x07;
  } else {
    return std::nullopt;
  }
  if (i + length > text.size()) return std::nullopt;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xc0) != 0x80) return std::nullopt;
    point = (point << 6) | (byte(i + k) & 0x3f);
  }
  static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (point < kSmallest[length] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff))
    return std::nullopt;
  i += length;
  return point;
}

void append_utf8(std::string& out, std::uint32_t point) {
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xc0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3f));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xe0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (point & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (point >> 18));
    out += static_cast<char>(0x80 | ((point >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (point & 0x3f));
  }
}

}  // namespace

ElevatedAutostartNames elevated_autostart_names(std::string_view identifier) {
  if (identifier.find("nolumoxle.global") != std::string_view::npos) {
    return {"NoluMoxleGlobal\\ElevatedAutostart",
            "Nolu Moxle Global elevated autostart (align requireAdministrator)"};
  }
  return {"NoluMoxle\\ElevatedAutostart", "Nolu Moxle elevated autostart (align requireAdministrator)"};
}

std::string escape_xml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string task_definition_xml(std::string_view description, std::string_view command) {
  std::string xml;
  xml += "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n";
  xml += "<Task version=\"1.2\" xmlns=\"" + std::string(kTaskNamespace) + "\">\n";
  xml += "  <RegistrationInfo>\n";
  xml += "    <Description>" + escape_xml(description) + "</Description>\n";
  xml += "  </RegistrationInfo>\n";
  xml += "  <Triggers>\n";
  xml += "    <LogonTrigger>\n";
  xml += "      <Enabled>true</Enabled>\n";
  xml += "      <Delay>PT5S</Delay>\n";
  xml += "    </LogonTrigger>\n";
  xml += "  </Triggers>\n";
  xml += "  <Principals>\n";
  xml += "    <Principal id=\"Author\">\n";
  xml += "      <LogonType>InteractiveToken</LogonType>\n";
  xml += "      <RunLevel>HighestAvailable</RunLevel>\n";
  xml += "    </Principal>\n";
  xml += "  </Principals>\n";
  xml += "  <Settings>\n";
  xml += "    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>\n";
  xml += "    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>\n";
  xml += "    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>\n";
  xml += "    <AllowHardTerminate>true</AllowHardTerminate>\n";
  xml += "    <StartWhenAvailable>false</StartWhenAvailable>\n";
  xml += "    <RunOnlyIfNetworkAvailable>false</RunOnlyIfNetworkAvailable>\n";
  xml += "    <IdleSettings>\n";
  xml += "      <StopOnIdleEnd>false</StopOnIdleEnd>\n";
  xml += "      <RestartOnIdle>false</RestartOnIdle>\n";
  xml += "    </IdleSettings>\n";
  xml += "    <AllowStartOnDemand>true</AllowStartOnDemand>\n";
  xml += "    <Enabled>true</Enabled>\n";
  xml += "    <Hidden>false</Hidden>\n";
  xml += "    <RunOnlyIfIdle>false</RunOnlyIfIdle>\n";
  xml += "    <WakeToRun>false</WakeToRun>\n";
  xml += "    <ExecutionTimeLimit>PT0S</ExecutionTimeLimit>\n";
  xml += "    <Priority>7</Priority>\n";
  xml += "  </Settings>\n";
  xml += "  <Actions Context=\"Author\">\n";
  xml += "    <Exec>\n";
  xml += "      <Command>" + escape_xml(command) + "</Command>\n";
  xml += "    </Exec>\n";
  xml += "  </Actions>\n";
  xml += "</Task>\n";
  return xml;
}

std::optional<std::string> utf16le_from_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (std::size_t i = 0; i < text.size();) {
    auto point = next_code_point(text, i);
    if (!point) return std::nullopt;
    if (*point < 0x10000) {
      append_unit(out, *point);
    } else {
      const std::uint32_t rest = *point - 0x10000;
      append_unit(out, 0xd800 | (rest >> 10));
      append_unit(out, 0xdc00 | (rest & 0x3ff));
    }
  }
  return out;
}

std::string utf8_lossy(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (auto point = next_code_point(text, i)) {
      append_utf8(out, *point);
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

std::optional<std::string> utf8_from_utf16le(std::string_view bytes) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  const auto unit = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8);
  };
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    std::uint32_t point = unit(i);
    if (point >= 0xdc00 && point <= 0xdfff) return std::nullopt;
    if (point >= 0xd800 && point <= 0xdbff) {
      if (i + 4 > bytes.size()) return std::nullopt;
      const std::uint32_t low = unit(i + 2);
      if (low < 0xdc00 || low > 0xdfff) return std::nullopt;
      point = 0x10000 + ((point - 0xd800) << 10) + (low - 0xdc00);
      i += 2;
    }
    append_utf8(out, point);
  }
  return out;
}

std::optional<std::string> task_definition_file(std::string_view description, std::string_view command) {
  auto document = utf16le_from_utf8(task_definition_xml(description, command));
  if (!document) return std::nullopt;
  return "\xff\xfe" + *document;
}

}  // namespace nolu
