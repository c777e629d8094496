#pragma once

#include <chrono>
#include <cstdint>

// The taskbar activation guard: when the shell restacks the pet window because
// its taskbar button was clicked, the activation messages of the next 100 ms
// are let through without repainting the frame. Those messages exist only on
// Windows: on X11 nothing feeds the guard, and there is no property to keep a
// large topmost window out of the shell's full-screen handling either.
namespace nolu {

/// SWP_NOSIZE | SWP_NOMOVE: a change of the z-order only.
inline constexpr std::uint32_t kZOrderOnlyFlags = 0x0003;
inline constexpr std::uint32_t kExStyleNoActivate = 0x08000000;
inline constexpr std::uint32_t kExStyleAppWindow = 0x00040000;
inline constexpr std::chrono::milliseconds kGuardWindow{100};
/// The parameter that keeps the frame from repainting on activation.
inline constexpr std::intptr_t kNoFrameRepaint = -1;

struct TaskbarGuardState {
  enum class Phase { idle, armed, latched };
  Phase phase = Phase::idle;
  std::chrono::steady_clock::time_point deadline{};
};

/// A position change of the pet window: a pure z-order change of a window
/// with a taskbar button that cannot be activated arms the guard (moving the
/// deadline when armed; nothing while latched).
void guard_position_changing(TaskbarGuardState& state, std::uint32_t flags, std::uint32_t ex_style,
                             std::chrono::steady_clock::time_point now);
/// A non-client activation: the parameter to pass on, kNoFrameRepaint when guarded.
std::intptr_t guard_nc_activate(TaskbarGuardState& state, bool activating, std::intptr_t parameter,
                                std::chrono::steady_clock::time_point now);
/// The pet window is being destroyed.
void guard_destroyed(TaskbarGuardState& state);

}  // namespace nolu
