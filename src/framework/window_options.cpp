#include "framework/window_options.h"

#include <cctype>
#include <utility>
#include <vector>

#include "framework/page_origin.h"

namespace nolu::framework {

namespace {

template <typename T>
Status read(const nlohmann::json& options, const char* key, T& out) {
  auto found = options.find(key);
  if (found == options.end() || found->is_null()) return ok_status();
  if constexpr (std::is_same_v<T, bool>) {
    if (!found->is_boolean()) return fail(std::string("window option `") + key + "` must be a boolean");
    out = found->get<bool>();
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!found->is_string()) return fail(std::string("window option `") + key + "` must be a string");
    out = found->get<std::string>();
  } else {
    if (!found->is_number()) return fail(std::string("window option `") + key + "` must be a number");
    out = found->get<double>();
  }
  return ok_status();
}

}  // namespace

Result<WindowConfig> window_config_from_json(const nlohmann::json& options) {
  if (!options.is_object()) return fail("window options must be an object");
  WindowConfig config;
  config.title.clear();
  std::vector<Status> results;
  results.push_back(read(options, "label", config.label));
  results.push_back(read(options, "url", config.url));
  results.push_back(read(options, "title", config.title));
  results.push_back(read(options, "width", config.width));
  results.push_back(read(options, "height", config.height));
  for (auto [key, slot] : {std::pair{"x", &config.x},
                           {"y", &config.y},
                           {"minWidth", &config.min_width},
                           {"minHeight", &config.min_height},
                           {"maxWidth", &config.max_width},
                           {"maxHeight", &config.max_height}}) {
    double value = 0;
    bool present = options.contains(key) && !options[key].is_null();
    results.push_back(read(options, key, value));
    if (present && results.back().ok()) *slot = value;
  }
  for (auto [key, slot] : {std::pair{"visible", &config.visible},
                           {"transparent", &config.transparent},
                           {"alwaysOnTop", &config.always_on_top},
                           {"closable", &config.closable},
                           {"decorations", &config.decorations},
                           {"shadow", &config.shadow},
                           {"focus", &config.focus},
                           {"focusable", &config.focusable},
                           {"resizable", &config.resizable},
                           {"maximizable", &config.maximizable},
                           {"minimizable", &config.minimizable},
                           {"skipTaskbar", &config.skip_taskbar},
                           {"center", &config.center},
                           {"ignoreCursorEvents", &config.ignore_cursor_events},
                           {"devtools", &config.devtools}})
    results.push_back(read(options, key, *slot));
  for (auto& status : results)
    if (!status.ok()) return fail(status.error());
  if (config.label.empty()) return fail("window option `label` is required");
  for (unsigned char c : config.label)
    if (!std::isalnum(c) && c != '-' && c != '/' && c != ':' && c != '_')
      return fail("window label \"" + config.label + "\" may only hold letters, digits and -/:_");
  if (!(config.width > 0) || !(config.height > 0)) return fail("window size must be positive");
  auto url = app_url_for(config.url);
  if (!url) return fail(url.error());
  return config;
}

Result<std::string> app_url_for(const std::string& url) {
  if (is_app_origin(url)) return url;
  auto colon = url.find(':');
  auto slash = url.find_first_of("/?#");
  if (colon != std::string::npos && (slash == std::string::npos || colon < slash))
    return fail("window url \"" + url + "\" is not a page of app://localhost");
  if (url.rfind("//", 0) == 0) return fail("window url \"" + url + "\" is not a page of app://localhost");
  std::string path = url;
  while (!path.empty() && path.front() == '/') path.erase(path.begin());
  return "app://localhost/" + path;
}

}  // namespace nolu::framework
