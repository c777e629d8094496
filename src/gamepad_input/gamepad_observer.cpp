#include "gamepad_input/gamepad_observer.h"

#include <pthread.h>

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "build_kind/test_hook.h"
#include "lib/core/bounded_thread.h"
#include "lib/core/native_report.h"
#include "lib/windows/window_labels.h"
#include "platform/sdl/sdl_pad_source.h"

namespace nolu {

std::atomic<bool> gamepad_stop{false};

namespace {

constexpr std::string_view kStartFailure = "[gamepad] failed to start input observer: ";

// Wakes the poll loop's wait when the program ends.
std::mutex stop_mutex;
std::condition_variable stop_signal;

struct GamepadThread {
  std::mutex mutex;
  BoundedThread running;
};

GamepadThread& gamepad_thread() {
  static GamepadThread running;
  return running;
}

std::string virtual_pad_script() {
  return test_hook("NOLU_TEST_VIRTUAL_GAMEPAD").value_or("");
}

void gamepad_poll_thread(const framework::AppHandle& app) {
  pthread_setname_np(pthread_self(), "gamepad-input");
  auto pads = platform::open_sdl_pad_source(virtual_pad_script());
  if (!pads) {
    report_native_problem(std::string(kStartFailure) + pads.error());
    return;
  }
  run_gamepad_poll_loop(*pads.value(), gamepad_stop, [&app](const GamepadPress& press) {
    nlohmann::ordered_json payload{{"deviceId", press.device_id}, {"button", press.button}};
    // Input goes to the pet window alone; while it does not exist the press is lost.
    (void)app.emit_to(std::string(kMainWindow), "gamepad-button-press", payload);
  });
}

}  // namespace

void run_gamepad_poll_loop(platform::PadSource& pads, const std::atomic<bool>& stop,
                           const std::function<void(const GamepadPress&)>& emit) {
  GamepadPoller poller = start_gamepad_poller(GamepadClock::now());
  while (!stop.load()) {
    // Refreshing the source pumps the controller library, which scans for
    // devices: it is done only in cycles that read a slot.
    const GamepadClock::time_point at = GamepadClock::now();
    if (gamepad_poll_due(poller, at)) pads.refresh();
    const GamepadPollCycle cycle = poll_gamepads(poller, pads, [at] { return at; });
    for (const GamepadPress& press : cycle.presses) emit(press);
    // With no controller nothing is read before the next empty slot's second,
    // so the loop sleeps until then; the end of the program wakes it at once.
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(cycle.sleep);
    if (cycle.sleep != kPresentPollSleep)
      wait = std::chrono::ceil<std::chrono::milliseconds>(next_gamepad_poll(poller) - GamepadClock::now());
    std::unique_lock lock(stop_mutex);
    stop_signal.wait_for(lock, std::max(wait, std::chrono::milliseconds(0)), [&stop] { return stop.load(); });
  }
}

void start_gamepad_observer(const framework::AppHandle& app) {
  GamepadThread& running = gamepad_thread();
  std::lock_guard lock(running.mutex);
  if (running.running.thread.joinable()) return;
  try {
    start_bounded_thread(running.running, [app] {
      try {
        gamepad_poll_thread(app);
      } catch (const std::exception& e) {
        report_native_problem(std::string("[gamepad] input observer failed: ") + e.what());
      }
    });
  } catch (const std::system_error& e) {
    report_native_problem(std::string(kStartFailure) + e.what());
  }
}

bool stop_gamepad_observer(std::chrono::milliseconds bound) {
  {
    std::lock_guard lock(stop_mutex);
    gamepad_stop.store(true);
  }
  stop_signal.notify_all();
  GamepadThread& running = gamepad_thread();
  std::lock_guard lock(running.mutex);
  return join_within(running.running, bound);
}

}  // namespace nolu
