#include "lib/input/foreground_window.h"

#include <mutex>

namespace nolu {
namespace {

std::mutex slot_mutex;
std::uint64_t slot_window = 0;

}  // namespace

void remember_foreground_window(std::uint64_t window) {
  std::lock_guard lock(slot_mutex);
  slot_window = window;
}

std::uint64_t last_foreground_window() {
  std::lock_guard lock(slot_mutex);
  return slot_window;
}

}  // namespace nolu
