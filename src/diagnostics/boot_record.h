#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// The boot record the pet page writes into the log once per start: the
// system, the web view, processor, memory, graphics cards, monitors, the
// preferred language and the default browsers. Each fact comes from a probe;
// a probe that finds nothing leaves its fields null, and a probe that throws
// fails the whole collection.
namespace nolu {

struct CpuFacts {
  std::optional<std::string> model;
  std::optional<std::int64_t> physical_cores;
  std::optional<std::int64_t> logical_cores;
};

struct MemoryFacts {
  std::uint64_t total_mib = 0;
  std::uint64_t available_mib = 0;
};

struct GpuFacts {
  std::string name;
  std::string vendor;
  std::optional<std::string> driver;
  std::uint64_t dedicated_vram_mib = 0;
  bool software = false;
};

/// A monitor with a name in its EDID: the framework's name of the monitor, and that name.
struct DisplayName {
  std::string device_name;
  std::string name;
};

struct BootProbes {
  std::function<std::string()> os_name;
  std::function<std::string()> os_version;
  std::function<std::optional<std::string>()> webview_version;
  std::function<std::optional<std::string>()> preferred_language;
  /// The default browser for "http" or "https": its name, else its desktop id.
  std::function<std::optional<std::string>(std::string_view protocol)> default_browser;
  std::function<std::string()> system_arch;
  std::function<CpuFacts()> cpu;
  std::function<std::optional<MemoryFacts>()> memory;
  /// None when there is no graphics card class at all.
  std::function<std::optional<std::vector<GpuFacts>>()> gpus;
  /// None when the monitors cannot be read.
  std::function<std::optional<std::vector<DisplayName>>()> display_names;
};

inline constexpr std::size_t kMaxGpus = 32;
inline constexpr std::size_t kMaxDisplays = 256;

/// The record; every object lists its keys in ascending byte order.
nlohmann::json collect_boot_diagnostics(const BootProbes& probes);

}  // namespace nolu
