#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "lib/commands/command_dispatcher.h"

namespace nolu {

inline constexpr std::size_t kCommandCount = 63;

/// The companion's own commands, fixed at build time.
std::span<const CommandRow> command_table();

/// The row named exactly `name` (bytes and case), or null. Only the few names
/// of the same length are compared; nothing is allocated.
const CommandRow* find_command(std::string_view name);

/// The native input overlay's cursor kind for the page's kind text.
std::uint8_t native_input_cursor_kind_for(std::string_view kind);

/// Build flags the pages ask for; both false unless the build turns them on.
bool is_internal_testing_build();
bool is_devtools_hotkeys_build();

}  // namespace nolu
