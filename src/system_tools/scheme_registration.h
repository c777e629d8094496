#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// On this system a URL scheme's registration is not only a registry key but
// also the companion's desktop handler entries and the desktop's defaults
// naming them: deleting the key with `reg` takes them along.
namespace nolu {

/// The desktop ids of both editions' handler entries.
std::vector<std::string> scheme_handler_desktop_ids();

/// The scheme of a whole-key delete of "HKCU\Software\Classes\<scheme>" (the
/// `reg` arguments without the program name), or nothing for any other call.
std::optional<std::string> deleted_scheme_key(const std::vector<std::string>& args);

/// A mimeapps.list without `desktop_ids` as handlers of "x-scheme-handler/<scheme>":
/// a line left with no handler goes; every other line stays as it was.
std::string drop_scheme_handlers(const std::string& text, const std::string& scheme,
                                 const std::vector<std::string>& desktop_ids);

/// Removes both editions' handler entries from <data_home>/applications and
/// their defaults from <config_home>/mimeapps.list (written to ".tmp" and
/// renamed). Links are never followed; failures are ignored, as `reg`'s are.
void remove_scheme_registration(const std::string& scheme, const std::filesystem::path& data_home,
                                const std::filesystem::path& config_home);

}  // namespace nolu
