// Starting the installer: it gets the standard streams and nothing else of
// this program's open descriptors.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "updater/install_command.h"

namespace nolu::updater {
namespace {

TEST(SpawnDetached, the_started_program_holds_none_of_our_descriptors) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);  // inheritable: no close-on-exec
  // The sleeper gets /dev/null as its streams, so it keeps no test runner waiting on ours.
  const int out = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
  const int err = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(null, 0);
  ::dup2(null, 1);
  ::dup2(null, 2);
  const Status started = spawn_detached("/bin/sleep", {"5"});
  ::dup2(out, 1);
  ::dup2(err, 2);
  for (int fd : {out, err, null}) ::close(fd);
  ASSERT_TRUE(started.ok()) << started.error();
  ::close(ends[1]);
  // With the write end inherited, the read end would see no end of file
  // until the sleeper ends.
  pollfd watch{ends[0], POLLIN, 0};
  ASSERT_EQ(::poll(&watch, 1, 3000), 1) << "the started program kept the pipe open";
  char byte = 0;
  EXPECT_EQ(::read(ends[0], &byte, 1), 0);
  ::close(ends[0]);
}

TEST(SpawnDetached, a_missing_program_is_the_systems_text) {
  const Status started = spawn_detached("/nonexistent/NoluMoxleSetup", {});
  ASSERT_FALSE(started.ok());
  EXPECT_EQ(started.error(), "No such file or directory");
}

}  // namespace
}  // namespace nolu::updater
