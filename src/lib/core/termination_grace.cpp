#include "lib/core/termination_grace.h"

namespace nolu {

TerminationStep on_termination_signal(TerminationState& state, bool main_window_exists) {
  if (state.pages_asked || !main_window_exists) return TerminationStep::exit_now;
  state.pages_asked = true;
  return TerminationStep::ask_pages_to_quit;
}

}  // namespace nolu
