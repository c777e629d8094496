#include "updater/update.h"

namespace nolu::updater {

Update make_update(const Updater& updater, const RemoteRelease& release, ReleaseManifestPlatform package,
                   nlohmann::json raw_json, std::string target) {
  Update update;
  update.main_thread_runner = updater.main_thread_runner;
  update.config = updater.config;
  update.on_before_exit = updater.on_before_exit;
  update.body = release.notes;
  update.current_version = version_text(updater.current_version);
  update.version = version_text(release.version);
  update.date = release.pub_date;
  update.target = std::move(target);
  update.download_url = std::move(package.url);
  update.signature = std::move(package.signature);
  update.raw_json = std::move(raw_json);
  update.proxy = updater.proxy;
  update.no_proxy = updater.no_proxy;
  update.headers = updater.headers;
  update.extract_path = updater.extract_path;
  update.app_name = updater.app_name;
  update.installer_args = updater.installer_args;
  update.program_args = updater.program_args;
  update.client_hook = updater.client_hook;
  return update;
}

// Every member owns its storage except the hooks, which are meant to be shared.
Update clone_update(const Update& update) { return update; }

}  // namespace nolu::updater
