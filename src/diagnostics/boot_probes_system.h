#pragma once

#include "diagnostics/boot_record.h"

namespace nolu {

/// The probes of this machine: uname, /proc, /sys, the XDG settings, the
/// user's interface languages, the web engine and the X server's monitors.
BootProbes system_boot_probes();

}  // namespace nolu
