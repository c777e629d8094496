#pragma once

#include <memory>

#include "platform/desktop_source.h"

namespace nolu::platform {

/// `inner` with its struts and foreground facts kept from one read to the
/// next until `inner` says they may have changed: a quiet desktop is then
/// answered without a round trip to the server. Everything else is read anew.
std::unique_ptr<DesktopSource> watched_desktop_source(std::unique_ptr<DesktopSource> inner);

}  // namespace nolu::platform
