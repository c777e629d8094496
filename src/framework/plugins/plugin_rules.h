#pragma once

// Pure rules of the plugins (no Qt): argument parsing, scopes, entry texts.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "framework/permissions.h"

namespace nolu::framework {

// ---- deep link ----
/// The URL schemes of the deep-link settings: {"desktop": {"schemes": [...]}}.
std::vector<std::string> deep_link_schemes(const nlohmann::json& plugins);
/// The arguments (program path excluded) that are URLs of one of the schemes.
std::vector<std::string> deep_link_urls(const std::vector<std::string>& args,
                                        const std::vector<std::string>& schemes);

// ---- autostart ----
/// One argument quoted for the Exec key of a desktop entry.
std::string desktop_exec_quote(std::string_view arg);
/// The XDG autostart entry that starts the program at log-in.
std::string autostart_desktop_entry(const std::string& name, const std::string& executable,
                                    const std::vector<std::string>& args);
/// $XDG_CONFIG_HOME/autostart/<identifier>.desktop
std::string autostart_entry_path(const std::string& config_home, const std::string& identifier);
Status write_autostart_entry(const std::string& path, const std::string& text);
Status remove_autostart_entry(const std::string& path);
/// True when the entry exists and is not switched off (Hidden=true or X-GNOME-Autostart-enabled=false).
bool autostart_entry_enabled(const std::string& path);

// ---- opener ----
/// Glob over text: "**" matches anything, "*" anything but "/", "?" one character but "/".
bool scope_glob_match(std::string_view pattern, std::string_view text);
/// Replaces $APPLOG, $APPLOCALDATA, $APPDATA, $HOME at the start of a pattern.
std::string expand_scope_variables(const std::string& pattern,
                                   const std::map<std::string, std::string>& variables);
/// A URL the opener may hand on: http, https or mailto, and allowed by the area's global URL
/// scopes contributed for the caller (when there are any): some allow matches, no deny does.
Status check_opener_url(const std::string& url, const std::vector<const GlobalScope*>& scopes);
/// A path allowed by the grant scopes (when there are any): some allow matches, no deny does.
Status check_scoped_path(const std::string& path, const std::vector<const PermissionScope*>& scopes,
                         const std::map<std::string, std::string>& variables);

}  // namespace nolu::framework
