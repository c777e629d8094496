#pragma once

#include <string_view>

namespace nolu::framework {

/// True when the address belongs to the programs' own origin, app://localhost
/// (no user info, no port). Only pages of that origin reach native commands.
bool is_app_origin(std::string_view url);

/// True for the schemes handed to the system browser: http, https and mailto.
bool is_external_browser_url(std::string_view url);

}  // namespace nolu::framework
