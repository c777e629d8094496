// Turns a program's configuration folder into C++ constants: identity, the
// framework-created windows, plugin settings, the permission table with its
// scopes and the default window icon. The program builds its
// framework::AppContext from them without touching a file.
//
//   nolu_context_generator --config DIR --edition EDITION --output-dir DIR --name NAME
//                          --namespace NS [--icon-png FILE] [--permissions-from DIR]
//                          [--web-settings FILE] [--version VERSION]
//
// --version replaces app.json's version: a second build of the same program
// as another release.
//
// Writes NAME_generated_context.h and NAME_generated_context.cpp; the header declares
// `::nolu::framework::AppContext NS::generated_context(const ::nolu::framework::AssetTable&)`.
// The folder's format is described in config/README.md.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <png.h>
#include <nlohmann/json.hpp>

#include "codegen_support.h"

namespace fs = std::filesystem;
using nlohmann::json;
using nolu::tools::cpp_string_literal;
using nolu::tools::ToolError;

namespace {

// ---- reading -------------------------------------------------------------

// nlohmann keeps the last of duplicate keys silently; a configuration with a
// repeated "permissions" key would lose grants, so duplicates are refused.
json load_json(const fs::path& path) {
  const std::string text = nolu::tools::read_file(path);
  std::vector<std::set<std::string>> open_objects;
  std::string duplicate;
  const json::parser_callback_t check = [&](int, json::parse_event_t event, json& parsed) {
    if (event == json::parse_event_t::object_start) open_objects.emplace_back();
    if (event == json::parse_event_t::object_end && !open_objects.empty()) open_objects.pop_back();
    if (event == json::parse_event_t::key && !open_objects.empty() &&
        !open_objects.back().insert(parsed.get<std::string>()).second && duplicate.empty()) {
      duplicate = parsed.get<std::string>();
    }
    return true;
  };
  json value;
  try {
    value = json::parse(text, check);
  } catch (const json::parse_error& e) {
    throw ToolError(path.string() + ": " + e.what());
  }
  if (!duplicate.empty()) throw ToolError(path.string() + ": duplicate key \"" + duplicate + "\"");
  return value;
}

void expect_keys(const json& object, const std::string& where, const std::set<std::string>& allowed,
                 const std::set<std::string>& required = {}) {
  if (!object.is_object()) throw ToolError(where + ": expected an object");
  for (const auto& [key, value] : object.items()) {
    if (!allowed.contains(key)) throw ToolError(where + ": unknown key \"" + key + "\"");
  }
  for (const std::string& key : required) {
    if (!object.contains(key)) throw ToolError(where + ": missing key \"" + key + "\"");
  }
}

std::string get_string(const json& object, const std::string& key, const std::string& where) {
  if (!object.contains(key) || !object[key].is_string() || object[key].get<std::string>().empty()) {
    throw ToolError(where + ": \"" + key + "\" must be a non-empty string");
  }
  return object[key].get<std::string>();
}

std::vector<std::string> get_string_list(const json& object, const std::string& key,
                                         const std::string& where) {
  std::vector<std::string> out;
  if (!object.contains(key)) return out;
  if (!object[key].is_array()) throw ToolError(where + ": \"" + key + "\" must be an array of strings");
  for (const json& item : object[key]) {
    if (!item.is_string()) throw ToolError(where + ": \"" + key + "\" must be an array of strings");
    out.push_back(item.get<std::string>());
  }
  return out;
}

// ---- identity --------------------------------------------------------------

struct Identity {
  std::string product_name;
  std::string version;
  std::string identifier;
};

Identity read_identity(const json& app, const std::string& edition, const std::string& version) {
  Identity identity;
  identity.product_name = get_string(app, "productName", "app.json");
  identity.version = version.empty() ? get_string(app, "version", "app.json") : version;
  static const std::regex kSemver(
      R"((0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*)(-[0-9A-Za-z.-]+)?(\+[0-9A-Za-z.-]+)?)");
  if (!std::regex_match(identity.version, kSemver)) {
    throw ToolError("app.json: version \"" + identity.version + "\" is not a semantic version");
  }

  const json& identifier = app.at("identifier");
  if (identifier.is_string()) {
    identity.identifier = identifier.get<std::string>();
  } else if (identifier.is_object() && identifier.contains(edition) && identifier[edition].is_string()) {
    identity.identifier = identifier[edition].get<std::string>();
  } else {
    throw ToolError("app.json: no identifier for the edition \"" + edition + "\"");
  }
  static const std::regex kReverseDomain(R"([A-Za-z][A-Za-z0-9-]*(\.[A-Za-z][A-Za-z0-9-]*)+)");
  if (!std::regex_match(identity.identifier, kReverseDomain)) {
    throw ToolError("app.json: identifier \"" + identity.identifier + "\" is not a reverse domain name");
  }
  return identity;
}

// ---- windows ---------------------------------------------------------------

std::string snake_case(const std::string& camel) {
  std::string out;
  for (const char c : camel) {
    if (std::isupper(static_cast<unsigned char>(c))) {
      out.push_back('_');
      out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string double_literal(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", value);
  std::string text = buf;
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

// Window fields the framework's WindowConfig carries.
const std::set<std::string> kStringFields = {"label", "url", "title"};
const std::set<std::string> kNumberFields = {"width", "height"};
const std::set<std::string> kOptionalNumberFields = {"x",         "y",        "minWidth",
                                                     "minHeight", "maxWidth", "maxHeight"};
const std::set<std::string> kBoolFields = {
    "create",    "visible",   "transparent", "alwaysOnTop", "closable",    "decorations", "shadow",  "focus",
    "focusable", "resizable", "maximizable", "minimizable", "skipTaskbar", "center",      "devtools"};
// Fields that only mean something on other systems or web views; accepted and left out.
const std::set<std::string> kOtherPlatformFields = {"acceptFirstMouse",
                                                    "allowLinkPreview",
                                                    "hiddenTitle",
                                                    "titleBarStyle",
                                                    "trafficLightPosition",
                                                    "tabbingIdentifier",
                                                    "disableInputAccessoryView",
                                                    "dataStoreIdentifier",
                                                    "windowClassname",
                                                    "scrollBarStyle",
                                                    "browserExtensionsEnabled",
                                                    "useHttpsScheme"};

// Fields whose value is fixed by how the framework works here: any other value is refused
// rather than silently ignored.
const std::map<std::string, json>& fixed_fields() {
  static const std::map<std::string, json> kFixed = {
      {"dragDropEnabled", true},
      {"fullscreen", false},
      {"maximized", false},
      {"alwaysOnBottom", false},
      {"visibleOnAllWorkspaces", false},
      {"contentProtected", false},
      {"zoomHotkeysEnabled", false},
      {"javascriptDisabled", false},
      {"theme", nullptr},
      {"backgroundColor", nullptr},
      {"backgroundThrottling", nullptr},
      {"preventOverflow", nullptr},
      {"windowEffects", nullptr},
      {"parent", nullptr},
      {"userAgent", nullptr},
      {"proxyUrl", nullptr},
      {"additionalBrowserArgs", nullptr},
      {"dataDirectory", nullptr},
  };
  return kFixed;
}

bool is_window_label(const std::string& label) {
  static const std::regex kLabel(R"([A-Za-z0-9_/:-]+)");
  return std::regex_match(label, kLabel);
}

std::string emit_windows(const json& app) {
  std::ostringstream out;
  if (!app.contains("windows")) return {};
  if (!app["windows"].is_array()) throw ToolError("app.json: \"windows\" must be an array");
  std::set<std::string> labels;
  std::optional<bool> incognito;  // one web profile serves every window, so all must agree
  for (const json& window : app["windows"]) {
    const std::string label = get_string(window, "label", "app.json window");
    const std::string where = "app.json window \"" + label + "\"";
    if (!is_window_label(label) || !labels.insert(label).second) {
      throw ToolError(where + ": label must be unique and of letters, digits, -, _, / and :");
    }
    out << "  {\n    ::nolu::framework::WindowConfig window;\n";
    for (const auto& [key, value] : window.items()) {
      const std::string member = "window." + snake_case(key);
      if (kStringFields.contains(key)) {
        if (!value.is_string()) throw ToolError(where + ": \"" + key + "\" must be a string");
        out << "    " << member << " = " << cpp_string_literal(value.get<std::string>()) << ";\n";
      } else if (kNumberFields.contains(key) || kOptionalNumberFields.contains(key)) {
        if (value.is_null() && kOptionalNumberFields.contains(key)) continue;
        if (!value.is_number() || value.get<double>() < 0) {
          throw ToolError(where + ": \"" + key + "\" must be a non-negative number");
        }
        out << "    " << member << " = " << double_literal(value.get<double>()) << ";\n";
      } else if (kBoolFields.contains(key)) {
        if (!value.is_boolean()) throw ToolError(where + ": \"" + key + "\" must be true or false");
        out << "    " << member << " = " << (value.get<bool>() ? "true" : "false") << ";\n";
      } else if (kOtherPlatformFields.contains(key)) {
        continue;
      } else if (key == "incognito") {
        if (!value.is_boolean()) throw ToolError(where + ": \"incognito\" must be true or false");
      } else if (const auto fixed = fixed_fields().find(key); fixed != fixed_fields().end()) {
        if (value != fixed->second) {
          throw ToolError(where + ": \"" + key + "\" can only be " + fixed->second.dump() + " here, not " +
                          value.dump());
        }
      } else {
        throw ToolError(where + ": unknown window field \"" + key + "\"");
      }
    }
    const bool private_window = window.contains("incognito") && window["incognito"].get<bool>();
    if (incognito && *incognito != private_window) {
      throw ToolError(where + ": \"incognito\" must be the same for every window");
    }
    incognito = private_window;
    out << "    context.windows.push_back(std::move(window));\n  }\n";
  }
  if (incognito.value_or(false)) out << "  context.web_storage_in_memory = true;\n";
  return out.str();
}

// ---- permissions -------------------------------------------------------------

struct ScopeDef {
  std::vector<std::string> allow, deny;
};

struct PermissionSet {
  std::vector<std::string> command_keys;
  std::optional<std::string> scope;  // name of a scope in scopes.json
  std::optional<ScopeDef> global_scope;
};

struct Grant {
  std::string key, pattern;
  int scope_id = 0;  // 0: none
  bool operator==(const Grant&) const = default;
};

struct GlobalScopeOut {
  std::string area;
  std::vector<std::string> labels;
  ScopeDef scope;
};

// A window command key, the calling window's pattern and the window it may steer.
struct TargetGrantOut {
  std::string key, pattern, target;
};

struct Permissions {
  std::vector<Grant> grants;
  std::vector<TargetGrantOut> targets;
  std::vector<Grant> denies;
  std::vector<std::pair<int, ScopeDef>> scopes;
  std::vector<GlobalScopeOut> global_scopes;
};

bool is_command_key(const std::string& key) {
  static const std::regex kKey(R"(plugin:[a-z][a-z0-9-]*\|[a-z][a-z0-9_]*)");
  return std::regex_match(key, kKey);
}

std::string area_of(const std::string& key) {
  const std::size_t start = key.find(':') + 1;
  return key.substr(start, key.find('|') - start);
}

// Plain labels and the glob forms "*", "?" and closed "[...]" classes.
bool is_label_pattern(const std::string& pattern) {
  static const std::regex kPattern(R"(([A-Za-z0-9_/:*?-]|\[[!^]?[^\]\[]+\])+)");
  return std::regex_match(pattern, kPattern);
}

ScopeDef read_scope(const json& object, const std::string& where) {
  expect_keys(object, where, {"description", "allow", "deny"}, {"allow"});
  return {get_string_list(object, "allow", where), get_string_list(object, "deny", where)};
}

std::map<std::string, ScopeDef> read_scopes(const fs::path& permission_folder) {
  std::map<std::string, ScopeDef> scopes;
  const fs::path path = permission_folder / "scopes.json";
  if (!fs::exists(path)) return scopes;
  const json file = load_json(path);
  if (!file.is_object()) throw ToolError("scopes.json: expected an object");
  for (const auto& [name, body] : file.items()) scopes[name] = read_scope(body, "scope \"" + name + "\"");
  return scopes;
}

std::map<std::string, PermissionSet> read_sets(const fs::path& permission_folder,
                                               const std::map<std::string, ScopeDef>& scopes) {
  std::map<std::string, PermissionSet> sets;
  const fs::path folder = permission_folder / "permissions";
  if (!fs::is_directory(folder)) return sets;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& path : files) {
    const json file = load_json(path);
    if (!file.is_object()) throw ToolError(path.string() + ": expected an object");
    for (const auto& [name, body] : file.items()) {
      const std::string where = "permission set \"" + name + "\"";
      if (name.find('|') != std::string::npos || name.find(':') == std::string::npos) {
        throw ToolError(where + ": a set is named \"<area>:<name>\"");
      }
      if (sets.contains(name)) throw ToolError(where + " is defined twice");
      expect_keys(body, where, {"description", "commands", "scope", "globalScope"}, {"commands"});
      PermissionSet set;
      if (!body["commands"].is_object())
        throw ToolError(where + ": \"commands\" maps areas to command lists");
      for (const auto& [area, commands] : body["commands"].items()) {
        if (!commands.is_array()) throw ToolError(where + ": commands of \"" + area + "\" must be an array");
        for (const json& command : commands) {
          const std::string key =
              "plugin:" + area + "|" + (command.is_string() ? command.get<std::string>() : "");
          if (!is_command_key(key))
            throw ToolError(where + ": bad command " + command.dump() + " in " + area);
          if (std::find(set.command_keys.begin(), set.command_keys.end(), key) != set.command_keys.end()) {
            throw ToolError(where + ": " + key + " listed twice");
          }
          set.command_keys.push_back(key);
        }
      }
      if (body.contains("scope")) {
        set.scope = get_string(body, "scope", where);
        if (!scopes.contains(*set.scope)) throw ToolError(where + ": unknown scope \"" + *set.scope + "\"");
      }
      if (body.contains("globalScope")) {
        set.global_scope = read_scope(body["globalScope"], where + " globalScope");
        std::set<std::string> areas;
        for (const std::string& key : set.command_keys) areas.insert(area_of(key));
        if (areas.size() != 1) throw ToolError(where + ": a global scope belongs to a set of one area");
      }
      sets[name] = std::move(set);
    }
  }
  return sets;
}

// Permission sets and scopes come from `permission_folder`: the configuration's
// own folder, or another program's when the two share one permission catalogue.
Permissions resolve_permissions(const fs::path& config, const fs::path& permission_folder, const json& app) {
  const std::map<std::string, ScopeDef> scopes = read_scopes(permission_folder);
  const std::map<std::string, PermissionSet> sets = read_sets(permission_folder, scopes);
  const std::vector<std::string> names = get_string_list(app, "capabilities", "app.json");

  // A capability file that app.json does not list would be silently inert.
  std::set<std::string> listed(names.begin(), names.end());
  if (listed.size() != names.size()) throw ToolError("app.json: a capability is listed twice");
  if (fs::is_directory(config / "capabilities")) {
    for (const auto& entry : fs::directory_iterator(config / "capabilities")) {
      if (entry.path().extension() == ".json" && !listed.contains(entry.path().stem().string())) {
        throw ToolError("capabilities/" + entry.path().filename().string() + " is not listed in app.json");
      }
    }
  }

  Permissions out;
  int next_scope_id = 1;
  const auto add_unique = [](std::vector<Grant>& list, Grant grant) {
    if (std::find(list.begin(), list.end(), grant) == list.end()) list.push_back(std::move(grant));
  };

  for (const std::string& name : names) {
    const std::string where = "capability \"" + name + "\"";
    const json capability = load_json(config / "capabilities" / (name + ".json"));
    expect_keys(capability, where, {"identifier", "description", "windows", "permissions", "deny", "steers"},
                {"identifier", "windows", "permissions"});
    if (get_string(capability, "identifier", where) != name) {
      throw ToolError(where + ": identifier must match the file name");
    }
    const std::vector<std::string> windows = get_string_list(capability, "windows", where);
    if (windows.empty()) throw ToolError(where + ": \"windows\" must name at least one label");
    for (const std::string& pattern : windows) {
      if (!is_label_pattern(pattern))
        throw ToolError(where + ": bad window label pattern \"" + pattern + "\"");
    }

    for (const std::string& item : get_string_list(capability, "permissions", where)) {
      if (item.find('|') != std::string::npos) {
        if (!is_command_key(item)) throw ToolError(where + ": bad command key \"" + item + "\"");
        for (const std::string& pattern : windows) add_unique(out.grants, {item, pattern, 0});
        continue;
      }
      const auto set = sets.find(item);
      if (set == sets.end()) throw ToolError(where + ": unknown permission set \"" + item + "\"");
      for (const std::string& key : set->second.command_keys) {
        int scope_id = 0;
        if (set->second.scope) {
          scope_id = next_scope_id++;
          out.scopes.emplace_back(scope_id, scopes.at(*set->second.scope));
        }
        for (const std::string& pattern : windows) add_unique(out.grants, {key, pattern, scope_id});
      }
      if (set->second.global_scope) {
        const std::string area = area_of(set->second.command_keys.front());
        const ScopeDef& def = *set->second.global_scope;
        auto same =
            std::find_if(out.global_scopes.begin(), out.global_scopes.end(), [&](const GlobalScopeOut& g) {
              return g.area == area && g.scope.allow == def.allow && g.scope.deny == def.deny;
            });
        if (same == out.global_scopes.end()) {
          out.global_scopes.push_back({area, {}, def});
          same = std::prev(out.global_scopes.end());
        }
        for (const std::string& pattern : windows) {
          if (std::find(same->labels.begin(), same->labels.end(), pattern) == same->labels.end()) {
            same->labels.push_back(pattern);
          }
        }
      }
    }

    // "steers": {"<target label>": ["plugin:window|<command>", ...]}: the window
    // commands of this capability that may act on that other window.
    if (capability.contains("steers")) {
      const json& steers = capability["steers"];
      if (!steers.is_object()) throw ToolError(where + ": \"steers\" must be an object");
      for (const auto& [target, commands] : steers.items()) {
        if (!is_label_pattern(target))
          throw ToolError(where + ": bad steered label pattern \"" + target + "\"");
        for (const std::string& key : get_string_list(steers, target, where + " steers")) {
          if (!is_command_key(key) || area_of(key) != "window")
            throw ToolError(where + ": \"" + key + "\" steers no window");
          for (const std::string& pattern : windows) {
            const bool granted = std::any_of(out.grants.begin(), out.grants.end(), [&](const Grant& g) {
              return g.key == key && g.pattern == pattern;
            });
            if (!granted) throw ToolError(where + ": steers with \"" + key + "\", which it does not grant");
            out.targets.push_back({key, pattern, target});
          }
        }
      }
    }

    for (const std::string& item : get_string_list(capability, "deny", where)) {
      std::vector<std::string> keys;
      if (is_command_key(item)) {
        keys.push_back(item);
      } else if (const auto set = sets.find(item); set != sets.end()) {
        keys = set->second.command_keys;
      } else {
        throw ToolError(where + ": cannot deny \"" + item + "\": neither a command key nor a permission set");
      }
      for (const std::string& key : keys) {
        for (const std::string& pattern : windows) add_unique(out.denies, {key, pattern, 0});
      }
    }
  }

  // Grouped by key so the generated table reads like the permission table it is.
  std::stable_sort(out.grants.begin(), out.grants.end(),
                   [](const Grant& a, const Grant& b) { return a.key < b.key; });
  return out;
}

std::string string_list_literal(const std::vector<std::string>& items) {
  std::string out = "{";
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + cpp_string_literal(items[i]);
  return out + "}";
}

std::string emit_permission_rows(const std::string& name, const std::vector<Grant>& rows) {
  std::ostringstream out;
  out << "const PermissionRow " << name << "[] = {\n";
  for (const Grant& row : rows) {
    out << "    {" << cpp_string_literal(row.key) << ", " << cpp_string_literal(row.pattern) << ", "
        << row.scope_id << "},\n";
  }
  if (rows.empty()) out << "    {nullptr, nullptr, 0},\n";
  out << "};\n";
  return out.str();
}

// ---- content security policy ------------------------------------------------

// "security": {"csp": {"<directive>": ["<source>", ...]}}. A source may name a
// web build setting as "{name}", taken from the --web-settings file (the
// service endpoints are settings of the web build, not of this folder).
std::string read_content_security_policy(const json& app, const std::optional<json>& web_settings) {
  if (!app.contains("security")) return {};
  const json& security = app["security"];
  expect_keys(security, "app.json security", {"csp"});
  if (!security.contains("csp")) return {};
  const json& csp = security["csp"];
  if (!csp.is_object() || csp.empty()) throw ToolError("app.json security.csp: expected directives");
  static const std::regex kDirective(R"([a-z]+(-[a-z]+)*)");
  static const std::regex kSetting(R"(\{([A-Za-z][A-Za-z0-9]*)\})");
  // Whatever a setting holds, a source stays one token: no blank, ";" or ",".
  static const std::regex kSource(R"([^\s;,]+)");
  std::string policy;
  // default-src first, the others as written (nlohmann keeps objects sorted, which is fine).
  std::vector<std::string> names;
  if (csp.contains("default-src")) names.push_back("default-src");
  for (const auto& [name, sources] : csp.items()) {
    if (name != "default-src") names.push_back(name);
  }
  for (const std::string& name : names) {
    const std::string where = "app.json security.csp \"" + name + "\"";
    if (!std::regex_match(name, kDirective)) throw ToolError(where + ": not a directive name");
    std::string line = name;
    // Two settings that name one origin (a build whose API host is the collector's) give one source.
    std::vector<std::string> named;
    for (std::string source : get_string_list(csp, name, where)) {
      std::smatch setting;
      if (std::regex_match(source, setting, kSetting)) {
        const std::string key = setting[1];
        if (!web_settings || !web_settings->contains(key) || !(*web_settings)[key].is_string()) {
          throw ToolError(where + ": the web build setting \"" + key + "\" is not known");
        }
        source = (*web_settings)[key].get<std::string>();
      }
      if (!std::regex_match(source, kSource)) throw ToolError(where + ": bad source \"" + source + "\"");
      if (std::find(named.begin(), named.end(), source) != named.end()) continue;
      named.push_back(source);
      line += " " + source;
    }
    if (line == name) throw ToolError(where + ": a directive needs at least one source");
    policy += (policy.empty() ? "" : "; ") + line;
  }
  return policy;
}

// ---- icon ------------------------------------------------------------------

struct Icon {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

Icon read_png(const fs::path& path) {
  const std::string bytes = nolu::tools::read_file(path);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    throw ToolError(path.string() + ": " + image.message);
  }
  image.format = PNG_FORMAT_RGBA;
  Icon icon{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, icon.rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    throw ToolError(path.string() + ": " + image.message);
  }
  return icon;
}

std::string emit_icon_bytes(const Icon& icon) {
  std::ostringstream out;
  out << "const std::uint8_t kIconRgba[] = {";
  for (std::size_t i = 0; i < icon.rgba.size(); ++i) {
    if (i % 16 == 0) out << "\n   ";
    char buf[8];
    std::snprintf(buf, sizeof buf, " 0x%02x,", icon.rgba[i]);
    out << buf;
  }
  out << "\n};\n";
  return out.str();
}

// ---- output ----------------------------------------------------------------

std::string header_source(const std::string& ns) {
  return nolu::tools::generated_header(
      "nolu_context_generator", "framework/app_context.h", ns,
      "/// The program's context from its configuration, serving the given embedded assets.\n"
      "::nolu::framework::AppContext generated_context(const ::nolu::framework::AssetTable& assets);");
}

std::string context_source(const std::string& name, const std::string& ns, const std::string& edition,
                           const Identity& identity, const std::string& windows, const json& plugins,
                           const Permissions& permissions, const std::optional<Icon>& icon,
                           const std::string& content_security_policy) {
  std::ostringstream out;
  out << "// Generated by nolu_context_generator (edition " << edition << "). Do not edit.\n"
      << "#include \"" << name << "_generated_context.h\"\n\n"
      << "#include <cstdint>\n#include <iterator>\n#include <optional>\n#include <utility>\n#include "
         "<vector>\n\n"
      << "#include <nlohmann/json.hpp>\n\n"
      << "namespace " << ns << " {\n"
      << "namespace {\n\n"
      << "struct PermissionRow {\n  const char* key;\n  const char* label_pattern;\n  int scope_id;  // 0: "
         "none\n};\n\n"
      << emit_permission_rows("kGrants", permissions.grants) << "\n"
      << emit_permission_rows("kDenies", permissions.denies) << "\n";
  if (icon) out << emit_icon_bytes(*icon) << "\n";
  out << "std::vector<::nolu::framework::PermissionEntry> entries(const PermissionRow* rows, std::size_t "
         "count) {\n"
      << "  std::vector<::nolu::framework::PermissionEntry> out;\n"
      << "  for (std::size_t i = 0; i < count; ++i) {\n"
      << "    if (rows[i].key == nullptr) continue;\n"
      << "    out.push_back({rows[i].key, rows[i].label_pattern,\n"
      << "                   rows[i].scope_id ? std::optional<int>(rows[i].scope_id) : std::nullopt});\n"
      << "  }\n"
      << "  return out;\n"
      << "}\n\n"
      << "}  // namespace\n\n"
      << "::nolu::framework::AppContext generated_context(const ::nolu::framework::AssetTable& assets) {\n"
      << "  ::nolu::framework::AppContext context;\n"
      << "  context.product_name = " << cpp_string_literal(identity.product_name) << ";\n"
      << "  context.version = " << cpp_string_literal(identity.version) << ";\n"
      << "  context.identifier = " << cpp_string_literal(identity.identifier) << ";\n"
      << windows << "  context.plugins = ::nlohmann::json::parse(" << cpp_string_literal(plugins.dump())
      << ");\n"
      << "  context.permissions.grants = entries(kGrants, std::size(kGrants));\n"
      << "  context.permissions.denies = entries(kDenies, std::size(kDenies));\n";
  for (const auto& [id, scope] : permissions.scopes) {
    out << "  context.permissions.scopes.push_back({" << id << ", " << string_list_literal(scope.allow)
        << ", " << string_list_literal(scope.deny) << "});\n";
  }
  for (const TargetGrantOut& target : permissions.targets) {
    out << "  context.permissions.targets.push_back({" << cpp_string_literal(target.key) << ", "
        << cpp_string_literal(target.pattern) << ", " << cpp_string_literal(target.target) << "});\n";
  }
  for (const GlobalScopeOut& global : permissions.global_scopes) {
    out << "  context.permissions.global_scopes.push_back({" << cpp_string_literal(global.area) << ", "
        << string_list_literal(global.labels) << ", " << string_list_literal(global.scope.allow) << ", "
        << string_list_literal(global.scope.deny) << "});\n";
  }
  out << "  context.assets = assets;\n";
  if (!content_security_policy.empty()) {
    out << "  context.content_security_policy = " << cpp_string_literal(content_security_policy) << ";\n";
  }
  if (icon) {
    out << "  context.default_window_icon = ::nolu::framework::RgbaImage{" << icon->width << ", "
        << icon->height << ", std::vector<std::uint8_t>(std::begin(kIconRgba), std::end(kIconRgba))};\n";
  }
  out << "  return context;\n"
      << "}\n\n"
      << "}  // namespace " << ns << "\n";
  return out.str();
}

int run(int argc, char** argv) {
  const auto options =
      nolu::tools::parse_options(argc, argv,
                                 {"config", "edition", "output-dir", "name", "namespace", "icon-png",
                                  "permissions-from", "web-settings", "version"});
  const fs::path config = fs::absolute(options.get("config"));
  const fs::path permission_folder = fs::absolute(options.get_or("permissions-from", config.string()));
  const std::string edition = options.get("edition");
  const fs::path output_dir = fs::absolute(options.get("output-dir"));
  const std::string name = options.get("name");
  const std::string ns = options.get("namespace");
  nolu::tools::check_identifier(name);
  nolu::tools::check_namespace_name(ns);

  const json app = load_json(config / "app.json");
  expect_keys(app, "app.json",
              {"productName", "version", "identifier", "capabilities", "windows", "plugins", "security"},
              {"productName", "version", "identifier"});
  const Identity identity = read_identity(app, edition, options.get_or("version", ""));
  const std::string windows = emit_windows(app);
  const json plugins = app.value("plugins", json::object());
  if (!plugins.is_object()) throw ToolError("app.json: \"plugins\" must be an object");
  const Permissions permissions = resolve_permissions(config, permission_folder, app);
  std::optional<json> web_settings;
  if (const std::string file = options.get_or("web-settings", ""); !file.empty() && fs::exists(file)) {
    web_settings = load_json(file);
  }
  const std::string policy = read_content_security_policy(app, web_settings);

  std::optional<Icon> icon;
  if (const std::string png = options.get_or("icon-png", ""); !png.empty()) {
    icon = read_png(png);
    if (icon->width == 0 || icon->width != icon->height)
      throw ToolError(png + ": the window icon must be square");
  }

  nolu::tools::write_if_changed(output_dir / (name + "_generated_context.h"), header_source(ns));
  nolu::tools::write_if_changed(
      output_dir / (name + "_generated_context.cpp"),
      context_source(name, ns, edition, identity, windows, plugins, permissions, icon, policy));

  std::set<std::string> keys;
  for (const Grant& grant : permissions.grants) keys.insert(grant.key);
  std::printf(
      "generated the %s context (%s): %zu windows, %zu grants over %zu keys, %zu denies, %zu scopes\n",
      name.c_str(), identity.identifier.c_str(), app.value("windows", json::array()).size(),
      permissions.grants.size(), keys.size(), permissions.denies.size(), permissions.scopes.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "nolu_context_generator: " << e.what() << "\n";
    return 1;
  }
}
