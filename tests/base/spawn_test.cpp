#include "base/spawn.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace nolu {
namespace {

struct Ended {
  int status = -1;
  std::string out;
};

// Runs `sh -c script` as `options` say, its standard output read through a pipe.
Ended run_shell(SpawnOptions options, const std::string& script) {
  int ends[2];
  EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  const SpawnOptions program = program_options("/bin/sh", {"-c", script});
  options.path = program.path;
  options.argv = program.argv;
  options.descriptors.insert(options.descriptors.begin(), SpawnDescriptor{ends[1], 1});
  auto pid = spawn_program(options);
  ::close(ends[1]);
  Ended ended;
  if (!pid) {
    ::close(ends[0]);
    ADD_FAILURE() << "not started: " << pid.error().error;
    return ended;
  }
  char buffer[512];
  for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    ended.out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(ends[0]);
  int status = 0;
  while (::waitpid(pid.value(), &status, 0) < 0 && errno == EINTR) {
  }
  ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return ended;
}

// A descriptor without close-on-exec at `at` (or above), as a program leaks one.
int leaked_at(int at) {
  const int fd = ::open("/dev/null", O_RDONLY);
  const int placed = ::fcntl(fd, F_DUPFD, at);
  ::close(fd);
  return placed;
}

TEST(Spawn, runs_the_path_with_its_arguments_and_answers_its_process) {
  SpawnOptions options;
  const Ended ended = run_shell(options, "echo \"$0 $1\"; exit 7");
  EXPECT_EQ(ended.status, 7);
  EXPECT_EQ(ended.out, "/bin/sh \n");
}

TEST(Spawn, a_program_that_cannot_start_answers_the_system_error) {
  auto pid = spawn_program(program_options("/nonexistent/program", {}));
  ASSERT_FALSE(pid);
  EXPECT_EQ(pid.error().error, ENOENT);
}

TEST(Spawn, places_descriptors_and_closes_from_a_number_up) {
  const int leaked = leaked_at(20);
  ASSERT_GE(leaked, 20);
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  SpawnOptions options;
  options.descriptors = {{ends[1], 3}};
  options.close_from = 4;
  const Ended ended = run_shell(options, "echo three >&3; [ -e /proc/self/fd/" + std::to_string(leaked) +
                                             " ] && echo leaked || echo closed");
  ::close(ends[1]);
  char buffer[16] = {};
  EXPECT_EQ(::read(ends[0], buffer, sizeof buffer - 1), 6);
  EXPECT_STREQ(buffer, "three\n");
  ::close(ends[0]);
  EXPECT_EQ(ended.out, "closed\n");

  // Without close_from the leaked descriptor reaches the child; a placement of -1 closes its number.
  EXPECT_EQ(run_shell({}, "[ -e /proc/self/fd/" + std::to_string(leaked) + " ] && echo leaked").out,
            "leaked\n");
  SpawnOptions closing;
  closing.descriptors = {{-1, leaked}};
  EXPECT_EQ(run_shell(closing, "[ -e /proc/self/fd/" + std::to_string(leaked) + " ] || echo closed").out,
            "closed\n");
  ::close(leaked);
}

TEST(Spawn, standard_input_from_dev_null) {
  SpawnOptions options;
  options.null_input = true;
  EXPECT_EQ(run_shell(options, "readlink /proc/self/fd/0").out, "/dev/null\n");
}

TEST(Spawn, an_own_session_or_ours) {
  // The sixth field of /proc/PID/stat is the session; a program of its own session leads it.
  const std::string script = "read -r pid comm state ppid group session rest < /proc/$$/stat; echo $session";
  SpawnOptions own;
  own.own_session = true;
  const std::string led = run_shell(own, script + " $$").out;  // "<session> <pid>\n"
  const std::size_t space = led.find(' ');
  ASSERT_NE(space, std::string::npos);
  EXPECT_EQ(led.substr(0, space) + "\n", led.substr(space + 1));
  EXPECT_EQ(run_shell({}, script).out, std::to_string(::getsid(0)) + "\n");
}

TEST(Spawn, the_environment_given_or_ours) {
  ASSERT_EQ(::setenv("NOLU_SPAWN_TEST", "ours", 1), 0);
  SpawnOptions given;
  given.environment = std::vector<std::string>{"ONLY=this"};
  EXPECT_EQ(run_shell(given, "echo \"$ONLY ${NOLU_SPAWN_TEST-unset}\"").out, "this unset\n");
  EXPECT_EQ(run_shell({}, "echo \"${ONLY-unset} $NOLU_SPAWN_TEST\"").out, "unset ours\n");
  ::unsetenv("NOLU_SPAWN_TEST");
}

}  // namespace
}  // namespace nolu
