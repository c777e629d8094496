#include "lib/core/second_instance.h"

#include "lib/windows/window_labels.h"

namespace nolu {

std::string second_launch_log_message(long running_pid, bool maintenance_active) {
  return "second launch received pid=" + std::to_string(running_pid) +
         " maintenance_active=" + (maintenance_active ? "true" : "false");
}

SecondInstanceWindow second_instance_window(bool maintenance_active) {
  if (maintenance_active) return {kUpdateWindow, true};
  return {kMainWindow, false};
}

}  // namespace nolu
