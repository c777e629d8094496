#include "lib/update/updater_plugin.h"

#include <cstdio>

#include "lib/core/app_log.h"
#include "lib/update/updater_area.h"
#include "updater/build_trust.h"

namespace nolu {

namespace {

LogLevel program_level(updater::LogLevel level) {
  switch (level) {
    case updater::LogLevel::error:
      return LogLevel::error;
    case updater::LogLevel::warn:
      return LogLevel::warn;
    case updater::LogLevel::info:
      return LogLevel::info;
    case updater::LogLevel::debug:
      return LogLevel::debug;
  }
  return LogLevel::debug;
}

}  // namespace

Status install_updater_plugin(framework::Application& app) {
  updater::UpdaterOptions options = updater::updater_builder_defaults();
  if (auto key = updater::build_update_public_key()) options.pubkey = std::move(key);
  updater::LogSink log;
  // The program log keeps info and above: debug texts are not even built.
  log.enabled = [](updater::LogLevel level) { return level != updater::LogLevel::debug; };
  log.write = [](updater::LogLevel level, std::string_view text) {
    app_log(program_level(level), "updater", text);
  };
  log.flush = [] {
    flush_app_log();
    std::fflush(stderr);
  };
  return install_updater(app, std::move(options), std::move(log));
}

}  // namespace nolu
