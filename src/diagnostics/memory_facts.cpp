#include "diagnostics/memory_facts.h"

#include "diagnostics/system_file.h"

namespace nolu {
namespace {

// The kB figure of a "Name:   123 kB" line; none when the line is malformed.
std::optional<unsigned long long> kilobytes(std::string_view rest) {
  constexpr std::string_view kSpace = " \t\r";
  while (!rest.empty() && kSpace.find(rest.back()) != std::string_view::npos) rest.remove_suffix(1);
  if (!rest.ends_with(" kB")) return std::nullopt;
  rest.remove_suffix(3);
  return parse_whole_number(rest);
}

}  // namespace

std::optional<MemoryFacts> memory_from_meminfo(std::string_view meminfo) {
  std::optional<unsigned long long> total, available;
  bool total_seen = false, available_seen = false;
  while (!meminfo.empty()) {
    const std::size_t end = meminfo.find('\n');
    const std::string_view line = meminfo.substr(0, end);
    meminfo = end == std::string_view::npos ? std::string_view() : meminfo.substr(end + 1);
    if (line.starts_with("MemTotal:") && !total_seen) {
      total_seen = true;
      total = kilobytes(line.substr(9));
    } else if (line.starts_with("MemAvailable:") && !available_seen) {
      available_seen = true;
      available = kilobytes(line.substr(13));
    }
  }
  if (!total || !available) return std::nullopt;
  return MemoryFacts{*total >> 10, *available >> 10};
}

std::optional<MemoryFacts> read_memory_facts(const std::filesystem::path& meminfo) {
  auto text = read_system_file(meminfo);
  if (!text) return std::nullopt;
  return memory_from_meminfo(*text);
}

}  // namespace nolu
