#include "diagnostics/system_facts.h"

#include <sys/utsname.h>

namespace nolu {

std::string system_arch_from_machine(std::string_view machine) {
  if (machine == "x86_64" || machine == "amd64") return "x64";
  if (machine == "i386" || machine == "i486" || machine == "i586" || machine == "i686") return "x86";
  if (machine == "aarch64" || machine == "arm64" || machine == "aarch64_be") return "arm64";
  if (machine.starts_with("arm")) return "arm";
  return "unknown";
}

std::string read_kernel_machine() {
  utsname names{};
  if (::uname(&names) != 0) return "";
  return names.machine;
}

std::optional<std::string> first_preferred_language(const std::vector<std::string>& languages) {
  if (languages.empty() || languages.front().empty() || languages.front() == "C") return std::nullopt;
  return languages.front();
}

}  // namespace nolu
