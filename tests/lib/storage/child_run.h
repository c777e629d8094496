#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <exception>
#include <functional>
#include <string>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nolu::testing_support {

/// What `body` returns when run in a child process, or "blocked" when the
/// child has not answered within `limit` (it is then killed). A call that
/// would wait for ever fails its test instead of hanging the whole run.
inline std::string run_in_child(const std::function<std::string()>& body,
                                std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  int channel[2];
  if (::pipe(channel) != 0) return "pipe failed";
  const pid_t child = ::fork();
  if (child < 0) return "fork failed";
  if (child == 0) {
    ::close(channel[0]);
    // The child must never return into the test runner, whatever the body does.
    std::string answer;
    try {
      answer = body();
    } catch (const std::exception& e) {
      answer = std::string("exception: ") + e.what();
    } catch (...) {
      answer = "exception";
    }
    for (std::size_t sent = 0; sent < answer.size();) {
      const ssize_t n = ::write(channel[1], answer.data() + sent, answer.size() - sent);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string answer;
  bool blocked = false;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{channel[0], POLLIN, 0};
    const int polled = left.count() > 0 ? ::poll(&ready, 1, static_cast<int>(left.count())) : 0;
    if (polled < 0 && errno == EINTR) continue;
    if (polled == 0) {
      blocked = true;
      break;
    }
    char buffer[4096];
    const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
    if (n <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(channel[0]);
  if (blocked) ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  return blocked ? "blocked" : answer;
}

}  // namespace nolu::testing_support
