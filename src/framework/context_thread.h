#pragma once

#include <cstddef>
#include <functional>

#include "framework/app_context.h"

namespace nolu::framework {

/// Stack of the thread that builds a program's context: the generated constants are large.
inline constexpr std::size_t kContextThreadStackBytes = 8'388'608;

/// Runs `build` on a thread of its own with an 8 MiB stack and joins it. When
/// the thread cannot be created the process ends abnormally with "unable to
/// create thread with 8MiB stack"; when building throws, a one-line notice goes
/// to standard error and the process exits with code 101.
AppContext create_context_on_large_stack(const std::function<AppContext()>& build);

}  // namespace nolu::framework
