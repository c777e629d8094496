#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/app_paths.h"

// The default browser of a URL scheme by the XDG MIME applications rules:
// the desktop entry named first under [Default Applications] for
// "x-scheme-handler/<scheme>" in the most preferred mimeapps.list, skipping
// entries that are not installed. No program is started to ask.
namespace nolu {

struct XdgDirs {
  std::filesystem::path config_home;
  std::vector<std::filesystem::path> config_dirs;
  std::filesystem::path data_home;
  std::vector<std::filesystem::path> data_dirs;
  std::vector<std::string> desktops;  // XDG_CURRENT_DESKTOP, lower case, in order
};

/// The XDG base folders with their defaults; relative entries are ignored as the XDG base directory rules say.
XdgDirs xdg_dirs(const EnvLookup& env);

/// The mimeapps.list files in the order the XDG MIME-applications rules give: per folder, the
/// desktop-specific lists first; config home, config dirs, then (deprecated)
/// the applications folders of data home and data dirs.
std::vector<std::filesystem::path> mimeapps_list_paths(const XdgDirs& dirs);

/// The desktop ids listed for the MIME type under [Default Applications].
std::vector<std::string> default_applications(std::string_view mimeapps_list, std::string_view mime_type);

/// The untranslated Name= of the [Desktop Entry] group, unescaped; none when absent or empty.
std::optional<std::string> desktop_entry_name(std::string_view desktop_entry);

/// The default handler of "x-scheme-handler/<scheme>": its Name=, else its desktop id; none when there is
/// none.
std::optional<std::string> default_browser(const XdgDirs& dirs, std::string_view scheme);

}  // namespace nolu
