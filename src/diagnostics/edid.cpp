#include "diagnostics/edid.h"

namespace nolu {
namespace {

constexpr std::string_view kHeader{"\x00\xff\xff\xff\xff\xff\xff\x00", 8};
constexpr std::size_t kBlockSize = 128;
constexpr std::size_t kDescriptorOffsets[] = {54, 72, 90, 108};
constexpr unsigned char kMonitorNameTag = 0xfc;

}  // namespace

std::optional<std::string> edid_monitor_name(std::string_view edid) {
  if (edid.size() < kBlockSize || edid.substr(0, kHeader.size()) != kHeader) return std::nullopt;
  for (std::size_t offset : kDescriptorOffsets) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(edid[offset + i]); };
    // A display descriptor, not a timing: pixel clock 0, then 0, the tag, 0.
    if (byte(0) != 0 || byte(1) != 0 || byte(2) != 0 || byte(3) != kMonitorNameTag) continue;
    std::string name;
    for (std::size_t i = 5; i < 18 && byte(i) != 0x0a; ++i) {
      const unsigned char c = byte(i);
      name += c >= 0x20 && c < 0x7f ? std::string(1, static_cast<char>(c)) : std::string("\xEF\xBF\xBD");
    }
    const std::size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    return name.substr(first, name.find_last_not_of(' ') - first + 1);
  }
  return std::nullopt;
}

}  // namespace nolu
