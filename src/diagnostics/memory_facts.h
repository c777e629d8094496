#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "diagnostics/boot_record.h"

namespace nolu {

/// MemTotal and MemAvailable of /proc/meminfo in MiB (kB >> 10); none unless both are there and well formed.
std::optional<MemoryFacts> memory_from_meminfo(std::string_view meminfo);

std::optional<MemoryFacts> read_memory_facts(const std::filesystem::path& meminfo);

}  // namespace nolu
