#pragma once

#include <chrono>

// SIGTERM and SIGINT are the companion's quit from outside (the uninstaller
// and the installer close it this way), a hang-up (SIGHUP) is its terminal
// closing or its login session ending, and the display going away is the end
// of the desktop session: the pages are asked to quit as from the tray, so they
// save their counts first, and the program ends when they call exit_app or
// when the grace period runs out.
namespace nolu {

/// The pet page's quit waits at most 3 s for the click save and 2 s for the
/// room channel before it calls exit_app; one more second covers its own
/// calls. Well inside the 12 s the uninstaller waits for the program to end.
inline constexpr std::chrono::milliseconds kTerminationGracePeriod{6000};

enum class TerminationCause { signal, hang_up, display_lost };

enum class TerminationStep {
  ask_pages_to_quit,  // emit "tray-quit" and start the grace period
  keep_waiting,       // the pages are quitting already
  exit_now,
};

struct TerminationState {
  bool pages_asked = false;
  bool signal_seen = false;
};

/// The step for one cause of ending. Without the pet window no page can quit,
/// so the program ends at once; a second signal while the pages are quitting
/// ends it at once too. A hang-up and the display going away are no signal of
/// the user's: the end of a session sends SIGTERM and SIGHUP at once, a closed
/// terminal may hang up twice, and a signal after either still lets the pages
/// finish their save.
TerminationStep on_termination(TerminationState& state, TerminationCause cause, bool main_window_exists);

}  // namespace nolu
