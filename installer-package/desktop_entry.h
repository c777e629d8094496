#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nolu::package {

/// The window class the companion's windows carry (its product name), which
/// ties them to the entry as the AppUserModel ID does on Windows.
inline constexpr std::string_view kCompanionWindowClass = "Nolu Moxle";
inline constexpr std::string_view kDesktopEntryName = "Nolu Moxle.desktop";

/// A desktop entry that starts `program` (quoted in Exec).
std::string desktop_entry_text(std::string_view program);

/// The program an entry's Exec line starts (its first word, unquoted), if any.
std::optional<std::string> desktop_entry_target(std::string_view text);

/// The entry with its Exec line pointed at `program`.
std::string repoint_desktop_entry(std::string_view text, std::string_view program);

}  // namespace nolu::package
