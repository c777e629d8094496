#include "lib/core/termination_grace.h"

namespace nolu {

TerminationStep on_termination(TerminationState& state, TerminationCause cause, bool main_window_exists) {
  if (!main_window_exists) return TerminationStep::exit_now;
  if (cause == TerminationCause::signal) {
    if (state.signal_seen) return TerminationStep::exit_now;
    state.signal_seen = true;
  }
  if (state.pages_asked) return TerminationStep::keep_waiting;
  state.pages_asked = true;
  return TerminationStep::ask_pages_to_quit;
}

}  // namespace nolu
