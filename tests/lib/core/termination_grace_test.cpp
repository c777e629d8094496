#include "lib/core/termination_grace.h"

#include <gtest/gtest.h>

// The grace period itself (long enough for the pet page's quit, over before the uninstaller gives up)
// is held by the whole-program quit test, at a real SIGTERM.
namespace nolu {
namespace {

TEST(TerminationGrace, first_signal_asks_the_pages_and_a_second_ends_at_once) {
  TerminationState state;
  EXPECT_EQ(on_termination_signal(state, true), TerminationStep::ask_pages_to_quit);
  EXPECT_EQ(on_termination_signal(state, true), TerminationStep::exit_now);
  EXPECT_EQ(on_termination_signal(state, true), TerminationStep::exit_now);
}

TEST(TerminationGrace, without_the_pet_window_no_page_can_quit_so_it_ends_at_once) {
  TerminationState state;
  EXPECT_EQ(on_termination_signal(state, false), TerminationStep::exit_now);
  EXPECT_FALSE(state.pages_asked);
}

}  // namespace
}  // namespace nolu
