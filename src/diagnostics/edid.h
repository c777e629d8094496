#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nolu {

/// The monitor name of an EDID base block (its display descriptor 0xFC),
/// trimmed; none when the block is short, its header is wrong, it holds no
/// name or the name is empty. Bytes outside printable ASCII read as U+FFFD.
std::optional<std::string> edid_monitor_name(std::string_view edid);

}  // namespace nolu
