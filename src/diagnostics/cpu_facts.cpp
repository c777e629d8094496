#include "diagnostics/cpu_facts.h"

#include <set>
#include <utility>

#include "diagnostics/system_file.h"

namespace nolu {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxCpus = 8192;

std::string_view trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

bool is_cpu_folder_name(const std::string& name) {
  if (name.size() < 4 || !name.starts_with("cpu")) return false;
  for (std::size_t i = 3; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  return true;
}

std::optional<std::uint64_t> read_number(const fs::path& path) {
  auto text = read_system_file(path, 64);
  if (!text) return std::nullopt;
  return parse_whole_number(*text);
}

}  // namespace

std::optional<std::string> cpu_model_from_cpuinfo(std::string_view cpuinfo) {
  while (!cpuinfo.empty()) {
    const std::size_t end = cpuinfo.find('\n');
    const std::string_view line = cpuinfo.substr(0, end);
    cpuinfo = end == std::string_view::npos ? std::string_view() : cpuinfo.substr(end + 1);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || trim(line.substr(0, colon)) != "model name") continue;
    const std::string_view model = trim(line.substr(colon + 1));
    if (model.empty()) return std::nullopt;
    return std::string(model);
  }
  return std::nullopt;
}

std::optional<std::int64_t> count_physical_cores(const std::vector<CpuTopology>& cpus) {
  std::set<std::pair<std::uint64_t, std::uint64_t>> cores;
  for (const CpuTopology& cpu : cpus) {
    if (cpu.online && !*cpu.online) continue;
    if (!cpu.package_id || !cpu.core_id) return std::nullopt;
    cores.emplace(*cpu.package_id, *cpu.core_id);
  }
  if (cores.empty()) return std::nullopt;
  return static_cast<std::int64_t>(cores.size());
}

std::vector<CpuTopology> read_cpu_topology(const fs::path& cpu_folder) {
  std::vector<CpuTopology> cpus;
  std::error_code error;
  for (fs::directory_iterator it(cpu_folder, error), end; !error && it != end; it.increment(error)) {
    if (cpus.size() >= kMaxCpus) break;
    if (!is_cpu_folder_name(it->path().filename().string())) continue;
    CpuTopology cpu;
    if (auto online = read_system_file(it->path() / "online", 64)) {
      const auto value = parse_whole_number(*online);
      // A malformed file leaves "online" unknown, and such a processor counts as online.
      if (value && *value <= 1) cpu.online = *value == 1;
    } else {
      cpu.online = true;
    }
    cpu.package_id = read_number(it->path() / "topology" / "physical_package_id");
    cpu.core_id = read_number(it->path() / "topology" / "core_id");
    cpus.push_back(cpu);
  }
  return cpus;
}

CpuFacts read_cpu_facts(const fs::path& cpuinfo, const fs::path& cpu_folder, long online_processors) {
  CpuFacts facts;
  if (auto text = read_system_file(cpuinfo, 1024 * 1024)) facts.model = cpu_model_from_cpuinfo(*text);
  facts.physical_cores = count_physical_cores(read_cpu_topology(cpu_folder));
  if (online_processors > 0) facts.logical_cores = online_processors;
  return facts;
}

}  // namespace nolu
