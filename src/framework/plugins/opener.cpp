#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <QUrl>

#include "framework/plugins/plugin_rules.h"
#include "framework/plugins/plugins.h"
#include "framework/web_page.h"

namespace nolu::framework {

namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> scope_variables(const AppContext& context) {
  auto folder = [&](const char* variable) {
    const char* value = std::getenv(variable);
    return (value && *value) ? (fs::path(value) / context.identifier).string() : std::string();
  };
  std::map<std::string, std::string> variables;
  variables["$APPLOCALDATA"] = folder("LOCALAPPDATA");
  variables["$APPLOG"] = variables["$APPLOCALDATA"] + "/logs";
  variables["$APPDATA"] = folder("APPDATA");
  if (const char* home = std::getenv("HOME")) variables["$HOME"] = home;
  return variables;
}

bool open_folder(const fs::path& folder) {
  return open_with_desktop(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
}

}  // namespace

void install_opener(Application& app) {
  app.register_plugin("opener", [](const PluginCall& call, const Responder& responder) {
    const auto& args = call.invocation.args;
    const auto& command = call.key.command;
    if (command == "open_url") {
      auto url = args.find("url");
      if (url == args.end() || !url->is_string()) return responder.reject("missing string argument `url`");
      Status allowed = check_opener_url(url->get<std::string>(), call.global_scopes);
      if (!allowed) return responder.reject(allowed.error());
      if (!open_in_system_browser(QUrl(QString::fromStdString(url->get<std::string>()))))
        return responder.reject("cannot open " + url->get<std::string>());
      return responder.resolve(nullptr);
    }
    if (command == "open_path" || command == "reveal_item_in_dir") {
      // open_path takes one folder as {path}; reveal_item_in_dir takes {paths: [...]}.
      std::vector<std::string> paths;
      if (command == "open_path") {
        auto path = args.find("path");
        if (path == args.end() || !path->is_string())
          return responder.reject("missing string argument `path`");
        paths.push_back(path->get<std::string>());
      } else {
        auto list = args.find("paths");
        if (list == args.end() || !list->is_array() || list->empty())
          return responder.reject("missing argument `paths`: a list of paths");
        for (const auto& item : *list) {
          if (!item.is_string()) return responder.reject("argument `paths` holds a value that is no path");
          paths.push_back(item.get<std::string>());
        }
      }
      std::vector<fs::path> folders;
      for (const std::string& path : paths) {
        std::error_code error;
        fs::path target = fs::weakly_canonical(fs::path(path), error);
        if (error || !target.is_absolute() || !fs::exists(target, error))
          return responder.reject("path " + path + " does not exist");
        Status allowed = check_scoped_path(target.string(), call.scopes, scope_variables(call.app.context()));
        if (!allowed) return responder.reject(allowed.error());
        fs::path folder = target;
        if (command == "open_path") {
          if (!fs::is_directory(target, error)) return responder.reject("the opener only opens folders");
        } else if (!fs::is_directory(target, error)) {
          folder = target.parent_path();
        }
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
      }
      for (const fs::path& folder : folders)
        if (!open_folder(folder)) return responder.reject("cannot open " + folder.string());
      return responder.resolve(nullptr);
    }
    responder.reject(command_not_found_error(call.invocation.command));
  });
}

}  // namespace nolu::framework
