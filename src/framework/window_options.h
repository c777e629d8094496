#pragma once

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "framework/app_context.h"

namespace nolu::framework {

/// Builder options sent by a page (plugin:window|create), camelCase as the
/// configuration spells them. Only pages of the program's own origin load:
/// `url` must be a path below app://localhost/ (with an optional "#/route").
Result<WindowConfig> window_config_from_json(const nlohmann::json& options);

/// A window's address below app://localhost/ ("index.html#/panel" -> "app://localhost/index.html#/panel").
Result<std::string> app_url_for(const std::string& url);

}  // namespace nolu::framework
