#include "diagnostics/boot_record.h"

namespace nolu {
namespace {

using nlohmann::json;

template <class T>
json or_null(const std::optional<T>& value) {
  return value ? json(*value) : json(nullptr);
}

json gpu_list(const std::vector<GpuFacts>& gpus) {
  json list = json::array();
  for (std::size_t i = 0; i < gpus.size() && i < kMaxGpus; ++i) {
    const GpuFacts& gpu = gpus[i];
    list.push_back({{"index", i + 1},
                    {"name", gpu.name},
                    {"vendor", gpu.vendor},
                    {"driver", or_null(gpu.driver)},
                    {"dedicated_vram_mib", gpu.dedicated_vram_mib},
                    {"software", gpu.software},
                    {"source", "drm_enumeration"},
                    {"active_renderer", nullptr}});
  }
  return list;
}

json display_list(const std::vector<DisplayName>& names) {
  json list = json::array();
  for (std::size_t i = 0; i < names.size() && i < kMaxDisplays; ++i) {
    if (names[i].name.empty()) continue;
    list.push_back({{"device_name", names[i].device_name}, {"name", names[i].name}});
  }
  return list;
}

}  // namespace

json collect_boot_diagnostics(const BootProbes& probes) {
  // nlohmann::json keeps object keys in a std::map: ascending byte order, as the record wants.
  json record = {
      {"system",
       {{"os", probes.os_name()},
        {"version", probes.os_version()},
        {"preferred_language", nullptr},
        {"default_browser_http", nullptr},
        {"default_browser_https", nullptr},
        {"system_arch", nullptr},
        {"process_arch", "x64"}}},
      {"runtime", {{"webview_version", or_null(probes.webview_version())}}},
      {"cpu", {{"model", nullptr}, {"physical_cores", nullptr}, {"logical_cores", nullptr}}},
      {"memory", {{"total_mib", nullptr}, {"available_mib", nullptr}}},
      {"gpus", nullptr},
      {"display_names", nullptr},
  };
  record["system"]["system_arch"] = probes.system_arch();
  const CpuFacts cpu = probes.cpu();
  record["cpu"] = {{"model", or_null(cpu.model)},
                   {"physical_cores", or_null(cpu.physical_cores)},
                   {"logical_cores", or_null(cpu.logical_cores)}};
  if (auto memory = probes.memory())
    record["memory"] = {{"total_mib", memory->total_mib}, {"available_mib", memory->available_mib}};
  if (auto gpus = probes.gpus()) record["gpus"] = gpu_list(*gpus);
  if (auto names = probes.display_names()) record["display_names"] = display_list(*names);
  record["system"]["preferred_language"] = or_null(probes.preferred_language());
  record["system"]["default_browser_http"] = or_null(probes.default_browser("http"));
  record["system"]["default_browser_https"] = or_null(probes.default_browser("https"));
  return record;
}

}  // namespace nolu
