#pragma once

namespace nolu::framework {

/// Process-wide settings that must be in place before the QApplication exists:
/// Qt runs unscaled (we keep our own per-monitor scale) and the Windows-named
/// folder variables are set from the XDG folders.
void prepare_process_environment();

}  // namespace nolu::framework
