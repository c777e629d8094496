#pragma once

#include "base/result.h"

namespace nolu::platform {

/// Blocks until the X connection `x_fd` has input or the eventfd `wake_fd` was
/// signalled. True when woken (the signal is consumed), false for X input or an
/// interrupted wait; an error when the poll fails or the server hung up.
Result<bool> wait_for_x_or_wake(int x_fd, int wake_fd);

}  // namespace nolu::platform
