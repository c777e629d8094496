#pragma once

#include <string_view>

namespace nolu::installer_shell {

/// The payload frame compiled into NoluMoxleSetup: "NOLUPAYLOAD:", the
/// metadata, ":ENDNOLUPAYLOAD", then the package to the end.
std::string_view carried_frame_head();
std::string_view carried_package();
/// A separate constant with the same bytes as the frame's metadata.
std::string_view carried_metadata();

}  // namespace nolu::installer_shell
