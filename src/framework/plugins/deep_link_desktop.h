#pragma once

// Registering the program's URL schemes with the desktop (no Qt): a desktop
// entry under $XDG_DATA_HOME/applications that hands "%u" to the executable,
// and the x-scheme-handler defaults, through the desktop's own tool when it
// has one, else in $XDG_CONFIG_HOME/mimeapps.list. Every step is idempotent:
// an up-to-date file is not rewritten. Files are written to ".tmp" and renamed;
// no link is followed.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace nolu::framework {

/// The schemes that may name a handler: lower-cased, RFC 3986 syntax; others are dropped.
std::vector<std::string> desktop_handler_schemes(const std::vector<std::string>& schemes);

/// "x-scheme-handler/<scheme>" for each scheme.
std::vector<std::string> scheme_handler_mime_types(const std::vector<std::string>& schemes);

/// The desktop file id of the handler entry: "<identifier>-url-handler.desktop".
std::string deep_link_desktop_file_id(const std::string& identifier);

/// The handler entry: hidden from menus, Exec = the quoted executable and "%u".
std::string deep_link_desktop_entry(const std::string& name, const std::string& executable,
                                    const std::vector<std::string>& mime_types);

/// `text` (a mimeapps.list) with each MIME type defaulting to `desktop_id` in [Default Applications];
/// every other group, key and comment is kept as it was.
std::string set_mimeapps_defaults(const std::string& text, const std::vector<std::string>& mime_types,
                                  const std::string& desktop_id);

/// A regular file's content; nullopt when absent. A link or another kind of file is an error.
Result<std::optional<std::string>> read_regular_file(const std::string& path);

/// Writes `text` unless `path` already holds exactly it: true when written. A link at `path` is
/// replaced, never followed; the temporary file is created exclusively.
Result<bool> write_file_if_changed(const std::string& path, const std::string& text);

/// Sets the default handler of one MIME type with the desktop's tool; nullopt when it has none.
using MimeDefaultTool =
    std::function<std::optional<Status>(const std::string& mime_type, const std::string& desktop_id)>;

struct DeepLinkDesktopSetup {
  std::string data_home;    // $XDG_DATA_HOME
  std::string config_home;  // $XDG_CONFIG_HOME
  std::string identifier;
  std::string name;
  std::string executable;
  std::vector<std::string> schemes;
};

/// Writes the handler entry and makes it the default for every scheme.
Status register_deep_link_desktop_files(const DeepLinkDesktopSetup& setup, const MimeDefaultTool& tool);

}  // namespace nolu::framework
