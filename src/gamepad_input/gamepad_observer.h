#pragma once

#include <atomic>
#include <chrono>
#include <functional>

#include "framework/app_handle.h"
#include "gamepad_input/gamepad_poller.h"

namespace nolu {

/// Set at the end of the run; the poller ends at the start of its next cycle.
extern std::atomic<bool> gamepad_stop;

/// The poll loop until `stop`: takes in the source's news, polls and hands
/// each cycle's presses to `emit`, then sleeps as the cycle says.
void run_gamepad_poll_loop(platform::PadSource& pads, const std::atomic<bool>& stop,
                           const std::function<void(const GamepadPress&)>& emit);

/// Starts the thread "gamepad-input", once per process: SDL is started and
/// used on that thread only, and every press goes to the window `main` as
/// "gamepad-button-press" {deviceId, button}. A thread or an SDL that cannot
/// start writes "[gamepad] failed to start input observer: " and the error.
void start_gamepad_observer(const framework::AppHandle& app);
/// Sets gamepad_stop and waits up to `bound` for the thread to end SDL and
/// itself; false when it still runs then.
bool stop_gamepad_observer(std::chrono::milliseconds bound);

}  // namespace nolu
