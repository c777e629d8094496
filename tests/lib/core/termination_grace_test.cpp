#include "lib/core/termination_grace.h"

#include <gtest/gtest.h>

#include <vector>

// The grace period itself (long enough for the pet page's quit, over before the uninstaller gives up)
// is held by the whole-program quit test, at a real SIGTERM.
namespace nolu {
namespace {

using Cause = TerminationCause;
using Step = TerminationStep;

struct Sequence {
  const char* what;
  std::vector<Cause> causes;
  std::vector<Step> steps;
};

TEST(TerminationGrace, the_pages_are_asked_once_and_only_a_second_signal_ends_at_once) {
  const std::vector<Sequence> sequences = {
      {"signal, signal, signal",
       {Cause::signal, Cause::signal, Cause::signal},
       {Step::ask_pages_to_quit, Step::exit_now, Step::exit_now}},
      {"display gone, then the session's signal",
       {Cause::display_lost, Cause::signal, Cause::signal},
       {Step::ask_pages_to_quit, Step::keep_waiting, Step::exit_now}},
      {"signal, then the display gone",
       {Cause::signal, Cause::display_lost, Cause::signal},
       {Step::ask_pages_to_quit, Step::keep_waiting, Step::exit_now}},
      {"the session's end: signal and hang-up at once",
       {Cause::signal, Cause::hang_up, Cause::signal},
       {Step::ask_pages_to_quit, Step::keep_waiting, Step::exit_now}},
      {"a closed terminal hangs up twice",
       {Cause::hang_up, Cause::hang_up, Cause::signal, Cause::signal},
       {Step::ask_pages_to_quit, Step::keep_waiting, Step::keep_waiting, Step::exit_now}},
  };
  for (const Sequence& sequence : sequences) {
    TerminationState state;
    std::vector<Step> steps;
    for (Cause cause : sequence.causes) steps.push_back(on_termination(state, cause, true));
    EXPECT_EQ(steps, sequence.steps) << sequence.what;
  }
}

TEST(TerminationGrace, without_the_pet_window_no_page_can_quit_so_it_ends_at_once) {
  for (Cause cause : {Cause::signal, Cause::hang_up, Cause::display_lost}) {
    TerminationState state;
    EXPECT_EQ(on_termination(state, cause, false), Step::exit_now);
    EXPECT_FALSE(state.pages_asked);
  }
}

}  // namespace
}  // namespace nolu
