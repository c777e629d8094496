#include "platform/fake/fake_active_window_source.h"

#include <cstdint>
#include <utility>

#include <sys/eventfd.h>
#include <unistd.h>

namespace nolu::platform {

FakeActiveWindowSource::FakeActiveWindowSource() : descriptor_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

FakeActiveWindowSource::~FakeActiveWindowSource() {
  if (descriptor_ >= 0) close(descriptor_);
}

void FakeActiveWindowSource::activate(ActiveWindow window, bool announce) {
  current_ = std::move(window);
  if (!announce) return;
  std::uint64_t one = 1;
  [[maybe_unused]] auto written = write(descriptor_, &one, sizeof one);
}

void FakeActiveWindowSource::lose_connection(std::string error) { lost_ = std::move(error); }

ActiveWindow FakeActiveWindowSource::active_window() {
  ++reads_;
  return current_;
}

Result<bool> FakeActiveWindowSource::take_notices() {
  if (lost_) return fail(*lost_);
  std::uint64_t count = 0;
  return read(descriptor_, &count, sizeof count) == sizeof count && count > 0;
}

}  // namespace nolu::platform
