#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/boot_record.h"

namespace nolu {

/// "NVIDIA", "AMD", "Intel", "Microsoft" by PCI vendor id; "unknown" otherwise or without an id.
std::string gpu_vendor_name(std::optional<std::uint64_t> vendor_id);

/// The device's name in a PCI ids file ("vvvv  Vendor", then "\tdddd  Device"); "" when it is not listed.
std::string pci_device_name(std::string_view pci_ids, std::uint64_t vendor_id, std::uint64_t device_id);

/// Where a card's facts are read: the DRM class folder, the kernel modules folder and the PCI ids file.
struct DrmSources {
  std::filesystem::path drm_class = "/sys/class/drm";
  std::filesystem::path modules = "/sys/module";
  std::filesystem::path pci_ids = "/usr/share/misc/pci.ids";
};

/// One entry per "card<N>" (connectors such as "card0-DP-1" are not cards), by N, at most 32; none without
/// the DRM class folder. A missing or malformed file leaves only its own field at its fallback.
std::optional<std::vector<GpuFacts>> read_drm_cards(const DrmSources& sources);

}  // namespace nolu
