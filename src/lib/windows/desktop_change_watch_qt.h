#pragma once

#include <memory>

#include "framework/app_handle.h"
#include "platform/desktop_source.h"
#include "platform/watched_desktop_source.h"

namespace nolu {

/// Sent to the pet page when what its desktop refresh asks for may have
/// changed (the docks' struts, the window in front, the monitors): a quiet
/// desktop then costs the page no question.
inline constexpr char kDesktopChangedEvent[] = "plim-desktop-changed";

/// Tells the pet page of a change from any thread: one event, sent from the
/// main thread in its next turn, however many changes come before it.
platform::DesktopChangeNotice desktop_change_notice(const framework::AppHandle& app);

/// Listens to `source`'s descriptor (none: no source) and to the monitors on
/// the main thread: the source hears of its changes as they come (and tells
/// `notice`), and a monitor added, removed or changed is told at once.
void watch_desktop_changes(std::shared_ptr<platform::DesktopSource> source, platform::DesktopChangeNotice notice);

}  // namespace nolu
