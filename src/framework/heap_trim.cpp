#include "framework/heap_trim.h"

#include <algorithm>
#include <cstdlib>

namespace nolu::framework {

namespace {

constexpr std::string_view kThresholdName = "glibc.malloc.mmap_threshold";

bool names_threshold(std::string_view tunables) {
  for (std::size_t start = 0; start <= tunables.size();) {
    const std::size_t end = std::min(tunables.find(':', start), tunables.size());
    const std::string_view item = tunables.substr(start, end - start);
    if (item.substr(0, item.find('=')) == kThresholdName) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::string tunables_with_trimmed_heaps(std::optional<std::string_view> current) {
  std::string tunables(current.value_or(""));
  if (names_threshold(tunables)) return tunables;
  if (!tunables.empty()) tunables += ':';
  tunables += kThresholdName;
  tunables += '=';
  tunables += std::to_string(kEngineBigBlockBytes);
  return tunables;
}

void start_engine_processes_with_trimmed_heaps() {
  const char* current = std::getenv("GLIBC_TUNABLES");
  const std::string tunables = tunables_with_trimmed_heaps(current ? std::optional<std::string_view>(current) : std::nullopt);
  setenv("GLIBC_TUNABLES", tunables.c_str(), 1);
}

}  // namespace nolu::framework
