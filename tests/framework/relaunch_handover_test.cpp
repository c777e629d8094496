#include "framework/plugins/relaunch_handover.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace nolu::framework {
namespace {

const std::string kVariable(kPredecessorFdVariable);

bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(RelaunchHandover, only_the_read_end_reaches_the_started_program) {
  auto pipe = open_handover_pipe();
  ASSERT_TRUE(pipe);
  EXPECT_EQ(::fcntl(pipe.value().read_end, F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_NE(::fcntl(pipe.value().write_end, F_GETFD) & FD_CLOEXEC, 0);
  ::close(pipe.value().read_end);
  ::close(pipe.value().write_end);
}

TEST(RelaunchHandover, the_wait_ends_with_the_predecessor_and_leaves_nothing_behind) {
  auto pipe = open_handover_pipe();
  ASSERT_TRUE(pipe);
  const int read_end = pipe.value().read_end;
  ::setenv(kVariable.c_str(), std::to_string(read_end).c_str(), 1);
  // The predecessor ends while the successor waits.
  std::thread predecessor([write_end = pipe.value().write_end] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::close(write_end);
  });
  EXPECT_EQ(wait_for_predecessor(kPredecessorWaitLimit), PredecessorWait::ended);
  predecessor.join();
  EXPECT_EQ(std::getenv(kVariable.c_str()), nullptr);
  EXPECT_FALSE(is_open(read_end));
}

TEST(RelaunchHandover, a_predecessor_that_keeps_running_is_waited_for_no_longer_than_the_limit) {
  auto pipe = open_handover_pipe();
  ASSERT_TRUE(pipe);
  ::setenv(kVariable.c_str(), std::to_string(pipe.value().read_end).c_str(), 1);
  EXPECT_EQ(wait_for_predecessor(std::chrono::milliseconds(20)), PredecessorWait::timed_out);
  EXPECT_FALSE(is_open(pipe.value().read_end));
  ::close(pipe.value().write_end);
}

TEST(RelaunchHandover, no_wait_without_a_pipe_named) {
  ::unsetenv(kVariable.c_str());
  EXPECT_EQ(wait_for_predecessor(kPredecessorWaitLimit), PredecessorWait::none);
  // A descriptor that is no pipe (here a file) is neither waited on nor closed.
  const int file = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(file, 3);
  for (const std::string text : {std::string("x"), std::string("2"), std::string("99999"),
                                 std::to_string(file), std::to_string(file) + "z"}) {
    ::setenv(kVariable.c_str(), text.c_str(), 1);
    EXPECT_EQ(wait_for_predecessor(kPredecessorWaitLimit), PredecessorWait::none) << text;
    EXPECT_EQ(std::getenv(kVariable.c_str()), nullptr) << text;
  }
  EXPECT_TRUE(is_open(file));
  ::close(file);
}

}  // namespace
}  // namespace nolu::framework
