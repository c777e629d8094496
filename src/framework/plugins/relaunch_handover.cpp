#include "framework/plugins/relaunch_handover.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/spawn.h"

namespace nolu::framework {

Result<HandoverPipe> open_handover_pipe() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return fail(std::string("pipe: ") + std::strerror(errno));
  // Only the read end may reach the new process; a fork elsewhere meanwhile gets nothing that keeps it
  // waiting.
  if (::fcntl(ends[0], F_SETFD, 0) != 0) {
    const std::string error = std::strerror(errno);
    ::close(ends[0]);
    ::close(ends[1]);
    return fail("pipe: " + error);
  }
  return HandoverPipe{ends[0], ends[1]};
}

Status start_successor(const std::string& program, const std::vector<std::string>& args) {
  auto pipe = open_handover_pipe();
  if (!pipe) return fail("cannot start " + program + ": " + pipe.error());
  constexpr int kPipeDescriptor = 3;
  const std::string variable = std::string(kPredecessorFdVariable) + "=";
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    if (std::string_view(*entry).rfind(variable, 0) != 0) environment.emplace_back(*entry);
  }
  environment.push_back(variable + std::to_string(kPipeDescriptor));

  SpawnOptions options = program_options(program, args);
  options.descriptors = {{pipe.value().read_end, kPipeDescriptor}};
  options.close_from = kPipeDescriptor + 1;
  options.own_session = true;
  options.environment = std::move(environment);
  const auto spawned = spawn_program(options);
  ::close(pipe.value().read_end);
  if (!spawned) {
    ::close(pipe.value().write_end);
    return fail("cannot start " + program + ": " + std::strerror(spawned.error().error));
  }
  // The write end is left open on purpose: the successor waits for it to close with this process.
  return ok_status();
}

PredecessorWait wait_for_predecessor(std::chrono::milliseconds limit) {
  const std::string name(kPredecessorFdVariable);
  const char* value = std::getenv(name.c_str());
  if (!value) return PredecessorWait::none;
  const std::string text = value;
  ::unsetenv(name.c_str());
  int fd = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), fd);
  struct stat info {};
  if (error != std::errc() || end != text.data() + text.size() || fd < 3 || ::fstat(fd, &info) != 0 ||
      !S_ISFIFO(info.st_mode))
    return PredecessorWait::none;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  PredecessorWait outcome = PredecessorWait::timed_out;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd watch{fd, POLLIN, 0};
    const int ready = ::poll(&watch, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) {
      outcome = PredecessorWait::none;
      break;
    }
    if (ready == 0) continue;
    // Nothing is ever written: readable means every write end is closed.
    char byte;
    if (::read(fd, &byte, 1) <= 0) {
      outcome = PredecessorWait::ended;
      break;
    }
  }
  ::close(fd);
  return outcome;
}

}  // namespace nolu::framework
