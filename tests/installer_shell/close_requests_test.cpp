// Closing the window and ending the program are refused while an install
// runs; every request leaves its line in the debug log.
#include "installer_shell/close_requests.h"

#include "setup_shells/shell_log_fixture.h"

namespace nolu::installer_shell {
namespace {

using CloseRequests = setup_shells::testing_support::ShellLogFixture;

TEST_F(CloseRequests, RefusedWhileRunningAllowedAfterwards) {
  InstallerRunState state;
  state.running = true;
  EXPECT_FALSE(allow_window_close(state));
  EXPECT_FALSE(allow_window_close(state));
  EXPECT_FALSE(allow_application_exit(state));
  state.running = false;
  EXPECT_TRUE(allow_window_close(state));
  EXPECT_TRUE(allow_application_exit(state));
  EXPECT_EQ(messages("installer-shell-debug.log"),
            "window close requested\nwindow close requested\napplication exit requested\n"
            "window close requested\napplication exit requested\n");
}

}  // namespace
}  // namespace nolu::installer_shell
