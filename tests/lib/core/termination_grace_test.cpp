#include "lib/core/termination_grace.h"

#include <gtest/gtest.h>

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

TEST(TerminationGrace, the_grace_covers_the_pages_quit_and_ends_before_the_uninstaller_gives_up) {
  // The pet page waits 3 s for its click save and 2 s for the room channel before exit_app.
  EXPECT_GT(kTerminationGracePeriod, std::chrono::milliseconds(5000));
  // The uninstaller and installer wait 12 s for the program to end.
  EXPECT_LT(kTerminationGracePeriod, std::chrono::milliseconds(12000));
}

}  // namespace
}  // namespace nolu
