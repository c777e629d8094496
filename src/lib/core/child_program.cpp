#include "lib/core/child_program.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/spawn.h"

namespace nolu {
namespace {

using Clock = std::chrono::steady_clock;

std::string system_text(int error) { return std::generic_category().message(error); }

struct Pipe {
  int read = -1;
  int write = -1;
};

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

int milliseconds_left(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

void kill_and_reap(pid_t pid) {
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

int exit_code_of(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return -WTERMSIG(status);
  return -1;
}

Result<pid_t> spawn(const std::filesystem::path& program, const std::vector<std::string>& args, Pipe& out,
                    Pipe& err) {
  SpawnOptions options = program_options(program.string(), args);
  options.null_input = true;
  options.descriptors = {{out.write, 1}, {err.write, 2}};
  // Nothing the program holds open (sockets, locks, the log) reaches the child.
  options.close_from = 3;
  auto pid = spawn_program(options);
  if (!pid) return fail(system_text(pid.error().error));
  return pid.value();
}

}  // namespace

Result<ChildRun> run_child_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                                   std::chrono::milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  std::array<Pipe, 2> pipes;
  for (Pipe& p : pipes) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
      const int error = errno;
      for (Pipe& q : pipes) close_fd(q.read), close_fd(q.write);
      return fail(system_text(error));
    }
    p = {ends[0], ends[1]};
  }
  auto pid = spawn(program, args, pipes[0], pipes[1]);
  for (Pipe& p : pipes) close_fd(p.write);
  if (!pid) {
    for (Pipe& p : pipes) close_fd(p.read);
    return fail(pid.error());
  }

  ChildRun run;
  std::array<std::string*, 2> sinks{&run.out, &run.err};
  while (pipes[0].read >= 0 || pipes[1].read >= 0) {
    std::array<pollfd, 2> polled{};
    for (std::size_t i = 0; i < 2; ++i) polled[i] = {pipes[i].read, POLLIN, 0};
    const int ready = ::poll(polled.data(), polled.size(), milliseconds_left(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 && Clock::now() >= deadline) {
      for (Pipe& p : pipes) close_fd(p.read);
      kill_and_reap(pid.value());
      return fail("timed out");
    }
    for (std::size_t i = 0; i < 2; ++i) {
      if (pipes[i].read < 0 || polled[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(pipes[i].read, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        close_fd(pipes[i].read);
        continue;
      }
      std::string& sink = *sinks[i];
      sink.append(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), kMaxChildOutput - sink.size()));
    }
  }
  // Both outputs are closed; the program may still be running.
  for (;;) {
    int status = 0;
    const pid_t ended = ::waitpid(pid.value(), &status, WNOHANG);
    if (ended == pid.value()) {
      run.exit_code = exit_code_of(status);
      return run;
    }
    if (ended < 0 && errno != EINTR) return fail(system_text(errno));
    if (Clock::now() >= deadline) {
      kill_and_reap(pid.value());
      return fail("timed out");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace nolu
