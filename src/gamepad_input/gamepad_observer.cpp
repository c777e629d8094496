#include "gamepad_input/gamepad_observer.h"

#include <pthread.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "lib/core/bounded_thread.h"
#include "lib/core/native_report.h"
#include "lib/windows/window_labels.h"
#include "platform/sdl/sdl_pad_source.h"

namespace nolu {

std::atomic<bool> gamepad_stop{false};

namespace {

constexpr std::string_view kStartFailure = "[gamepad] failed to start input observer: ";

struct GamepadThread {
  std::mutex mutex;
  BoundedThread running;
};

GamepadThread& gamepad_thread() {
  static GamepadThread running;
  return running;
}

std::string virtual_pad_script() {
  const char* script = std::getenv("NOLU_TEST_VIRTUAL_GAMEPAD");
  return script ? script : "";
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
    (void)app.emit_to(std::string(kMainWindow), "gamepad-button-press", nlohmann::json(payload));
  });
}

}  // namespace

void run_gamepad_poll_loop(platform::PadSource& pads, const std::atomic<bool>& stop,
                           const std::function<void(const GamepadPress&)>& emit) {
  GamepadPoller poller = start_gamepad_poller(GamepadClock::now());
  while (!stop.load()) {
    // Refreshing the source pumps the controller library, which costs a
    // device scan; with no controller it is done only when an empty slot is
    // due (once a second), while the loop still wakes every 100 ms for `stop`.
    const GamepadClock::time_point at = GamepadClock::now();
    if (gamepad_poll_due(poller, at)) pads.refresh();
    const GamepadPollCycle cycle = poll_gamepads(poller, pads, [at] { return at; });
    for (const GamepadPress& press : cycle.presses) emit(press);
    std::this_thread::sleep_for(cycle.sleep);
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
  gamepad_stop.store(true);
  GamepadThread& running = gamepad_thread();
  std::lock_guard lock(running.mutex);
  return join_within(running.running, bound);
}

}  // namespace nolu
