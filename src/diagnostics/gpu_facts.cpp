#include "diagnostics/gpu_facts.h"

#include <algorithm>
#include <utility>

#include <limits.h>
#include <unistd.h>

#include "diagnostics/system_file.h"

namespace nolu {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxPciIdsSize = 8 * 1024 * 1024;

std::optional<std::uint64_t> card_number(const std::string& name) {
  if (name.size() < 5 || !name.starts_with("card")) return std::nullopt;
  const auto number = parse_whole_number(std::string_view(name).substr(4));
  if (!number || name.find_first_not_of("0123456789", 4) != std::string::npos) return std::nullopt;
  return *number;
}

std::optional<std::uint64_t> read_hex(const fs::path& path) {
  auto text = read_system_file(path, 64);
  if (!text) return std::nullopt;
  return parse_whole_number(*text, 16);
}

std::optional<std::string> link_target_name(const fs::path& link) {
  char target[PATH_MAX];
  const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
  if (n <= 0) return std::nullopt;
  const std::string name = fs::path(std::string(target, static_cast<std::size_t>(n))).filename().string();
  if (name.empty()) return std::nullopt;
  return name;
}

std::string trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(kSpace) - first + 1));
}

// The id of an ids-file line ("10de  NVIDIA Corporation" gives 0x10de and the name).
std::optional<std::pair<std::uint64_t, std::string_view>> id_line(std::string_view line) {
  if (line.size() < 6 || line.substr(4, 2) != "  ") return std::nullopt;
  auto id = parse_whole_number(line.substr(0, 4), 16);
  if (!id) return std::nullopt;
  return std::make_pair(*id, line.substr(6));
}

GpuFacts read_card(const fs::path& card, const DrmSources& sources,
                   const std::optional<std::string>& pci_ids) {
  GpuFacts gpu;
  const fs::path device = card / "device";
  const auto vendor = read_hex(device / "vendor");
  gpu.vendor = gpu_vendor_name(vendor);
  const auto device_id = read_hex(device / "device");
  if (vendor && device_id && pci_ids) gpu.name = pci_device_name(*pci_ids, *vendor, *device_id);
  if (auto driver = link_target_name(device / "driver")) {
    gpu.driver = *driver;
    if (auto version = read_system_file(sources.modules / *driver / "version", 256)) {
      if (std::string text = trimmed(*version); !text.empty()) *gpu.driver += " " + text;
    }
    gpu.software = *driver == "vkms" || *driver == "vgem";
  }
  if (auto vram = read_system_file(device / "mem_info_vram_total", 64)) {
    if (auto bytes = parse_whole_number(*vram)) gpu.dedicated_vram_mib = *bytes >> 20;
  }
  return gpu;
}

}  // namespace

std::string gpu_vendor_name(std::optional<std::uint64_t> vendor_id) {
  if (!vendor_id) return "unknown";
  switch (*vendor_id) {
    case 0x10de:
      return "NVIDIA";
    case 0x1002:
      return "AMD";
    case 0x8086:
      return "Intel";
    case 0x1414:
      return "Microsoft";
    default:
      return "unknown";
  }
}

std::string pci_device_name(std::string_view pci_ids, std::uint64_t vendor_id, std::uint64_t device_id) {
  bool in_vendor = false;
  while (!pci_ids.empty()) {
    const std::size_t end = pci_ids.find('\n');
    std::string_view line = pci_ids.substr(0, end);
    pci_ids = end == std::string_view::npos ? std::string_view() : pci_ids.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] != '\t') {
      if (in_vendor) return "";  // the vendor's devices are over
      // The device classes at the end of the file start with "C ".
      const auto vendor = id_line(line);
      in_vendor = vendor && vendor->first == vendor_id;
      continue;
    }
    if (!in_vendor || (line.size() > 1 && line[1] == '\t')) continue;
    if (const auto device = id_line(line.substr(1)); device && device->first == device_id)
      return trimmed(device->second);
  }
  return "";
}

std::optional<std::vector<GpuFacts>> read_drm_cards(const DrmSources& sources) {
  std::error_code error;
  fs::directory_iterator it(sources.drm_class, error);
  if (error) return std::nullopt;
  std::vector<std::pair<std::uint64_t, fs::path>> cards;
  for (fs::directory_iterator end; !error && it != end; it.increment(error)) {
    if (auto number = card_number(it->path().filename().string())) cards.emplace_back(*number, it->path());
  }
  std::sort(cards.begin(), cards.end());
  if (cards.size() > kMaxGpus) cards.resize(kMaxGpus);
  const auto pci_ids =
      cards.empty() ? std::nullopt : read_system_file(sources.pci_ids, kMaxPciIdsSize, LastLink::follow);
  std::vector<GpuFacts> gpus;
  for (const auto& [number, card] : cards) gpus.push_back(read_card(card, sources, pci_ids));
  return gpus;
}

}  // namespace nolu
