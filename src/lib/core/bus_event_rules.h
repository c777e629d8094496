#pragma once

#include <set>
#include <string>

#include "framework/command_route.h"

namespace nolu {

/// The events only the companion sends: its menus' choices, its windows shown
/// and closed, global input and shortcuts, updates, the desktop, the network
/// and deep links. A page may listen to them but never send one.
std::set<std::string, std::less<>> companion_native_events();

/// The events the companion's pages send one another whose effect reaches past
/// the sending window (the pet page obeys them, or they answer its requests),
/// with the windows whose pages send each. Events any window sends (toasts, a
/// re-layout of the pet window) are not here.
framework::PageEventSenders companion_page_event_senders();

}  // namespace nolu
