// What the boot record reads from the system's files: /proc/cpuinfo,
// /proc/meminfo, pci.ids, a monitor's EDID, kernel and machine names, the
// preferred languages and plain numbers of /sys.
#include "diagnostics/cpu_facts.h"
#include "diagnostics/edid.h"
#include "diagnostics/gpu_facts.h"
#include "diagnostics/memory_facts.h"
#include "diagnostics/system_facts.h"
#include "diagnostics/system_file.h"
#include "fuzz_support.h"
#include "lib/core/small_services.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nolu;
  const std::string_view text = fuzz::text_of(data, size);
  (void)cpu_model_from_cpuinfo(text);
  (void)memory_from_meminfo(text);
  (void)edid_monitor_name(text);
  (void)parse_whole_number(text);
  (void)parse_whole_number(text, 16);
  (void)system_arch_from_machine(text);
  (void)os_version_from_kernel_release(text);
  (void)track_os_info(std::string(text));
  (void)first_preferred_language(fuzz::split(text, '\n'));
  for (std::uint64_t vendor : {0x10deu, 0x8086u, 0x1002u}) {
    (void)gpu_vendor_name(vendor);
    (void)pci_device_name(text, vendor, size);
  }
  return 0;
}
