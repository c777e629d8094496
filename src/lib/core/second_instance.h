#pragma once

#include <string>
#include <string_view>

// A second start of the companion hands its arguments to the running one and
// ends; the running one passes a deep link on and brings a window up.
namespace nolu {

inline constexpr std::string_view kSecondLaunchLogTarget = "maintenance";

/// "second launch received pid=<pid> maintenance_active=<true|false>"
std::string second_launch_log_message(long running_pid, bool maintenance_active);

/// Which window a second start brings to the front, and whether it takes the
/// focus: the update window (focused) while a maintenance notice is shown,
/// otherwise the pet window, which never takes the focus.
struct SecondInstanceWindow {
  std::string_view label;
  bool focus = false;
};
SecondInstanceWindow second_instance_window(bool maintenance_active);

}  // namespace nolu
