#pragma once

#include <optional>
#include <string>
#include <vector>

namespace nolu::platform {

/// A RandR monitor: its name (the one the framework gives the monitor) and
/// the EDID of its first output ("" when it has no output or no EDID).
struct MonitorEdid {
  std::string name;
  std::string edid;
};

/// The monitors of the X server's first screen (RandR 1.5), at most 256, on a
/// connection of its own; none when there is no display or no RandR 1.5.
/// `display_name` empty: the DISPLAY environment variable.
std::optional<std::vector<MonitorEdid>> read_x11_monitor_edids(const std::string& display_name = {});

}  // namespace nolu::platform
