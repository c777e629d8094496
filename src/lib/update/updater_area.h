#pragma once

#include "base/result.h"
#include "framework/application.h"
#include "updater/updater_builder.h"
#include "updater/updater_log.h"

namespace nolu {

/// Reads the configuration's entry "updater" (an entry that cannot be read
/// fails with "plugins.updater: " and the reason), manages UpdaterState and
/// UpdaterRuntime, and registers the plugin area "updater": `check`,
/// `download`, `install` and `download_and_install`, each answered from the
/// workers of network transfers.
Status install_updater(framework::Application& app, updater::UpdaterOptions options, updater::LogSink log);

}  // namespace nolu
