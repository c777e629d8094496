#pragma once

#include <string>
#include <vector>

#include "framework/app_handle.h"

namespace nolu {

/// Runs in the running companion (main thread) when it is started again: a
/// deep link among the arguments goes to the pages, the start is logged and
/// the update window (during a maintenance notice) or the pet window comes up.
void on_second_instance(const framework::AppHandle& app, const std::vector<std::string>& args,
                        const std::string& cwd);

}  // namespace nolu
