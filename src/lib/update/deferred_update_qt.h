#pragma once

#include <cstdint>

#include "framework/app_handle.h"

namespace nolu {

/// The held-back update notice of `generation`, shown on the main thread when
/// game mode has not changed since; a failed display puts it back and is logged.
void show_deferred_update(const framework::AppHandle& app, std::uint64_t generation);

}  // namespace nolu
