#include "framework/plugins/path_rules.h"

#include <filesystem>

namespace nolu::framework {

namespace {

namespace fs = std::filesystem;

enum BaseDirectory {
  kCache = 2,
  kConfig = 3,
  kData = 4,
  kLocalData = 5,
  kTemp = 12,
  kAppConfig = 13,
  kAppData = 14,
  kAppLocalData = 15,
  kAppCache = 16,
  kAppLog = 17,
  kDesktop = 18,
  kHome = 21,
};

Result<fs::path> absolute_variable(const PathEnvLookup& env, const std::string& name) {
  const std::optional<std::string> value = env(name);
  if (!value || value->empty() || !fs::path(*value).is_absolute()) return fail(name + " is unavailable");
  return fs::path(*value);
}

Result<fs::path> base_folder(int directory, const std::string& identifier, const PathEnvLookup& env) {
  switch (directory) {
    case kCache:
    case kLocalData:
      return absolute_variable(env, "LOCALAPPDATA");
    case kConfig:
    case kData:
      return absolute_variable(env, "APPDATA");
    case kTemp: {
      auto tmp = absolute_variable(env, "TMPDIR");
      return tmp ? tmp : Result<fs::path>(fs::path("/tmp"));
    }
    case kAppConfig:
    case kAppData: {
      auto roaming = absolute_variable(env, "APPDATA");
      if (!roaming) return roaming;
      return roaming.value() / identifier;
    }
    case kAppLocalData:
    case kAppCache:
    case kAppLog: {
      auto local = absolute_variable(env, "LOCALAPPDATA");
      if (!local) return local;
      fs::path folder = local.value() / identifier;
      return directory == kAppLog ? folder / "logs" : folder;
    }
    case kDesktop: {
      auto home = absolute_variable(env, "USERPROFILE");
      if (!home) return home;
      return home.value() / "Desktop";
    }
    case kHome:
      return absolute_variable(env, "USERPROFILE");
    default:
      return fail("unsupported base directory " + std::to_string(directory));
  }
}

}  // namespace

Result<std::string> resolve_base_directory(int directory, const std::optional<std::string>& relative,
                                           const std::string& identifier, const PathEnvLookup& env) {
  auto base = base_folder(directory, identifier, env);
  if (!base) return fail(base.error());
  fs::path folder = base.value().lexically_normal();
  if (relative && !relative->empty()) {
    const fs::path rest(*relative);
    if (rest.is_absolute()) return fail("the path must be relative: " + *relative);
    for (const fs::path& part : rest) {
      if (part == "..") return fail("the path must not climb out of its base directory: " + *relative);
    }
    folder = (folder / rest).lexically_normal();
  }
  std::string text = folder.string();
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace nolu::framework
