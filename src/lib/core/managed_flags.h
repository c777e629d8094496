#pragma once

#include <atomic>

namespace nolu {

/// Set once an update notice has been shown; never cleared while the process
/// lives. Readers that do not find it registered treat it as false.
struct ForceUpdateLock {
  std::atomic<bool> locked{false};
};

/// True while a maintenance notice is shown.
struct MaintenanceActiveState {
  std::atomic<bool> active{false};
};

}  // namespace nolu
