#pragma once

#include <functional>
#include <memory>

#include "platform/desktop_source.h"

namespace nolu::platform {

/// Told, at most once between two reads of the struts or the foreground, that
/// what they answer may have changed; called on the thread that heard it, with
/// the source busy (it must not call the source back).
using DesktopChangeNotice = std::function<void()>;

/// `inner` with its struts and foreground facts kept from one read to the
/// next until `inner` says they may have changed: a quiet desktop is then
/// answered without a round trip to the server. Everything else is read anew.
/// `take_changes` takes what `inner` heard (for a watcher of its descriptor)
/// and tells what was not read since; `notice` hears of each change first.
std::unique_ptr<DesktopSource> watched_desktop_source(std::unique_ptr<DesktopSource> inner,
                                                      DesktopChangeNotice notice = {});

}  // namespace nolu::platform
