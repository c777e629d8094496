#include "platform/x11/x11_wait.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include <poll.h>
#include <unistd.h>

namespace nolu::platform {

Result<bool> wait_for_x_or_wake(int x_fd, int wake_fd) {
  pollfd fds[2] = {{x_fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
  if (poll(fds, 2, -1) < 0) {
    if (errno == EINTR) return false;
    return fail("Io(\"poll: " + std::string(std::strerror(errno)) + "\")");
  }
  if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL))
    return fail("ConnectionLost(\"the X server closed the connection\")");
  if (!(fds[1].revents & POLLIN)) return false;
  std::uint64_t count = 0;
  [[maybe_unused]] auto got = read(wake_fd, &count, sizeof count);
  return true;
}

}  // namespace nolu::platform
