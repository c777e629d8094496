#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "updater/config.h"
#include "updater/date_time.h"
#include "updater/duration.h"
#include "updater/http_client_settings.h"
#include "updater/http_headers.h"
#include "updater/release_manifest.h"
#include "updater/updater_builder.h"
#include "updater/url.h"

namespace nolu::updater {

/// An update found by a check: everything its download and installation
/// need. Kept as a resource of the page that asked and never changed there;
/// the download commands work on a copy.
struct Update {
  std::shared_ptr<const MainThreadRunner> main_thread_runner;
  Config config;
  std::shared_ptr<const BeforeExitHook> on_before_exit;
  std::optional<std::string> body;
  std::string current_version;
  std::string version;
  std::optional<DateTime> date;
  std::string target;
  Url download_url;
  std::string signature;  // base64 of a minisign signature file
  nlohmann::json raw_json;
  std::optional<Duration> timeout;  // empty in every update a check makes
  std::optional<Url> proxy;
  bool no_proxy = false;
  HeaderMap headers;
  std::filesystem::path extract_path;
  std::string app_name;
  std::vector<std::string> installer_args;
  std::vector<std::string> program_args;
  std::shared_ptr<const ClientHook> client_hook;
};

/// The update a check makes of the accepted release: the updater's settings
/// (its headers without the check's own Accept), the release's version,
/// notes, date and manifest, the chosen package and the check's target.
Update make_update(const Updater& updater, const RemoteRelease& release, ReleaseManifestPlatform package,
                   nlohmann::json raw_json, std::string target);

/// An independent copy: texts, lists, maps and JSON copied, the three hooks shared.
Update clone_update(const Update& update);

}  // namespace nolu::updater
