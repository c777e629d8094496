#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/boot_record.h"

namespace nolu {

/// The first "model name" of /proc/cpuinfo, trimmed; none when there is none or it is empty.
std::optional<std::string> cpu_model_from_cpuinfo(std::string_view cpuinfo);

/// One processor of /sys/devices/system/cpu as its files tell it; a missing
/// or malformed file leaves its field empty.
struct CpuTopology {
  std::optional<bool> online;  // cpu0 often has no "online" file: it is always online
  std::optional<std::uint64_t> package_id;
  std::optional<std::uint64_t> core_id;
};

/// Distinct (package, core) pairs of the online processors; none when the
/// count is 0 or an online processor does not tell its package and core.
std::optional<std::int64_t> count_physical_cores(const std::vector<CpuTopology>& cpus);

/// The processors listed in a cpu folder ("cpu0", "cpu1", ...), at most 8192.
std::vector<CpuTopology> read_cpu_topology(const std::filesystem::path& cpu_folder);

/// Model, physical cores and logical cores (`online_processors`, none when not above 0).
CpuFacts read_cpu_facts(const std::filesystem::path& cpuinfo, const std::filesystem::path& cpu_folder,
                        long online_processors);

}  // namespace nolu
