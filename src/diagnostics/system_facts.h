#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nolu {

/// The processor architecture of `uname().machine` in the record's words:
/// "x64", "x86", "arm64", "arm", or "unknown" for any other machine.
std::string system_arch_from_machine(std::string_view machine);
/// The machine name of the running kernel; "" when it cannot be read.
std::string read_kernel_machine();

/// The first of the user's interface languages ("en-US"); none when there is
/// none or it is the neutral "C" locale.
std::optional<std::string> first_preferred_language(const std::vector<std::string>& languages);

}  // namespace nolu
