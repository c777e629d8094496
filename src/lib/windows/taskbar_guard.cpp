#include "lib/windows/taskbar_guard.h"

namespace nolu {

using Phase = TaskbarGuardState::Phase;

void guard_position_changing(TaskbarGuardState& state, std::uint32_t flags, std::uint32_t ex_style,
                             std::chrono::steady_clock::time_point now) {
  const std::uint32_t button_without_activation = kExStyleNoActivate | kExStyleAppWindow;
  if (flags != kZOrderOnlyFlags || (ex_style & button_without_activation) != button_without_activation)
    return;
  if (state.phase == Phase::latched) return;
  state.phase = Phase::armed;
  state.deadline = now + kGuardWindow;
}

std::intptr_t guard_nc_activate(TaskbarGuardState& state, bool activating, std::intptr_t parameter,
                                std::chrono::steady_clock::time_point now) {
  switch (state.phase) {
    case Phase::idle:
      return parameter;
    case Phase::armed:
      if (now > state.deadline) {
        state.phase = Phase::idle;
        return parameter;
      }
      break;
    case Phase::latched:
      break;
  }
  state.phase = activating ? Phase::latched : Phase::idle;
  return kNoFrameRepaint;
}

void guard_destroyed(TaskbarGuardState& state) { state.phase = Phase::idle; }

}  // namespace nolu
