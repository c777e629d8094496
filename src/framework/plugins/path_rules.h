#pragma once

// The base folders of plugin:path|resolve_directory, as pure rules (no Qt).

#include <functional>
#include <optional>
#include <string>

#include "base/result.h"

namespace nolu::framework {

/// Reads one environment variable; nullopt when it is not set.
using PathEnvLookup = std::function<std::optional<std::string>(const std::string&)>;

/// The folder a page names by its base-directory number (the numbering the
/// pages' path module sends), on this system's Windows-named folder variables:
/// 2 cache and 5 local data = LOCALAPPDATA, 3 config and 4 data = APPDATA,
/// 12 temporary = TMPDIR or /tmp, 13/14 application config and data =
/// APPDATA/<identifier>, 15/16 application local data and cache =
/// LOCALAPPDATA/<identifier>, 17 application log = its "logs" folder,
/// 18 desktop = USERPROFILE/Desktop, 21 home = USERPROFILE. `relative`, when
/// given, is joined below it: it must be relative and climb no "..".
/// Errors name what is missing: an unknown number, an unset variable, a bad path.
Result<std::string> resolve_base_directory(int directory, const std::optional<std::string>& relative,
                                           const std::string& identifier, const PathEnvLookup& env);

}  // namespace nolu::framework
