#pragma once

#include "framework/app_context.h"
#include "framework/context_thread.h"

namespace nolu {

using framework::kContextThreadStackBytes;

/// The companion's context: identity, the pet window, plugin settings, the
/// permission table, the events only it sends and the embedded web interface,
/// all compiled in. Throws
/// only on a programming fault (or under the test hook described in the source).
framework::AppContext build_main_context();

/// Runs build_main_context on a thread of its own with an 8 MiB stack and
/// joins it. When the thread cannot be created the process ends abnormally
/// with "unable to create thread with 8MiB stack"; when building throws, a
/// one-line notice goes to standard error and the process exits with code 101.
framework::AppContext create_main_context_on_large_stack();

}  // namespace nolu
