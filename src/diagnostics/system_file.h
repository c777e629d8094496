#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace nolu {

enum class LastLink { refuse, follow };

/// The text of a small file of /proc or /sys (whose reported sizes mean
/// nothing) or a settings file: at most `max_size` bytes, never waiting; none
/// when it is missing, not a regular file or unreadable. A link as the last
/// part of the path is refused unless the caller follows it (user settings may be links).
std::optional<std::string> read_system_file(const std::filesystem::path& path,
                                            std::size_t max_size = 64 * 1024,
                                            LastLink last_link = LastLink::refuse);

/// The text trimmed of white space, parsed as a whole unsigned decimal or "0x" hexadecimal number.
std::optional<unsigned long long> parse_whole_number(std::string_view text, int base = 10);

}  // namespace nolu
