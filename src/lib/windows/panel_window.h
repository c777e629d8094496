#pragma once

#include <optional>
#include <string>

#include "base/result.h"
#include "lib/commands/payload_records.h"
#include "lib/input/passthrough_state.h"
#include "lib/windows/desk.h"

// The function panel `panel`: shown on the pet window's monitor, narrowed or
// widened with the panel page's layout, hidden rather than closed, and kept
// below the pet window in the always-on-top band.
namespace nolu {

/// The collapsed state last applied with success; kept across hide and show.
bool panel_collapsed();
/// Back to the state at start (tests only).
void reset_panel_collapsed();

/// An existing panel is left as it is.
Status create_panel_window(Desk& desk);
/// Shows the panel and tells it which tab to show. Nothing while the
/// maintenance notice is shown; "需要先完成版本更新" under the update lock.
Status open_panel_window(Desk& desk, MainPassthroughState& passthrough,
                         const OpenPanelWindowPayload& payload);
Status close_panel_window(Desk& desk, MainPassthroughState& passthrough);
bool is_panel_window_open(Desk& desk);
Status set_panel_window_collapsed(Desk& desk, const SetPanelCollapsedPayload& payload);
/// Takes the panel out of the always-on-top band; never fails.
void clear_panel_always_on_top(Desk& desk);
/// Hides an open panel and announces it with "plim-panel-window-closed".
void close_panel_and_notify(Desk& desk, MainPassthroughState& passthrough);

}  // namespace nolu
