#include "lib/input/input_hook.h"

#include <cstdio>
#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

namespace nolu {

namespace {

std::atomic<bool> input_hook_started{false};

void write_stderr_line(const std::string& line) {
  std::fputs((line + "\n").c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace

WindowSnapshotCell::WindowSnapshotCell() : current_(std::make_shared<const WindowSnapshot>()) {}

std::shared_ptr<const WindowSnapshot> WindowSnapshotCell::read() const {
  std::lock_guard lock(read_mutex_);
  return current_;
}

void WindowSnapshotCell::publish(WindowSnapshot snapshot) {
  auto next = std::make_shared<const WindowSnapshot>(std::move(snapshot));
  std::lock_guard edit(edit_mutex_);
  std::lock_guard lock(read_mutex_);
  current_ = std::move(next);
}

void WindowSnapshotCell::update(const std::function<void(WindowSnapshot&)>& edit) {
  std::lock_guard edit_lock(edit_mutex_);
  WindowSnapshot copy = *read();
  edit(copy);
  auto next = std::make_shared<const WindowSnapshot>(std::move(copy));
  std::lock_guard lock(read_mutex_);
  current_ = std::move(next);
}

WindowWorkQueue::WindowWorkQueue(std::shared_ptr<InputHookHost> host)
    : host_(std::move(host)), slots_(std::make_shared<Slots>()) {}

void WindowWorkQueue::post(const WindowWork& work) {
  const auto index = static_cast<std::size_t>(work.kind);
  {
    std::lock_guard lock(slots_->mutex);
    WindowWork& slot = slots_->work[index];
    if (slots_->pending[index]) {
      if (work.kind == WindowWork::Kind::cancel_dock_menu_on_press) slot.force = slot.force || work.force;
      if (work.kind == WindowWork::Kind::set_overlay_cursor_active) slot.cursor = work.cursor;
      return;
    }
    slot = work;
    slots_->pending[index] = true;
  }
  std::weak_ptr<InputHookHost> weak_host = host_;
  auto task = [slots = slots_, weak_host, index] {
    WindowWork taken;
    {
      std::lock_guard lock(slots->mutex);
      taken = slots->work[index];
      slots->pending[index] = false;
    }
    if (auto host = weak_host.lock()) host->run_window_work(taken);
  };
  if (!host_->post_to_main(std::move(task))) {
    std::lock_guard lock(slots_->mutex);
    slots_->pending[index] = false;
  }
}

bool handle_raw_input(const platform::RawInputEvent& raw, const InputHookShared& shared,
                      WindowWorkQueue& work) {
  std::optional<HookEvent> event = hook_event_from_raw(raw);
  if (!event) return false;
  std::shared_ptr<const WindowSnapshot> windows = shared.windows->read();
  HookDecision decision =
      on_global_input_event(*event, *windows, *shared.state, shared.host->hotkeys_suspended());
  for (const HookAction& action : decision.actions) {
    std::visit(
        [&](const auto& a) {
          using A = std::decay_t<decltype(a)>;
          if constexpr (std::is_same_v<A, HookEmit>) {
            shared.host->emit(a);
          } else if constexpr (std::is_same_v<A, WindowWork>) {
            work.post(a);
          } else {
            shared.host->remember_foreground_window(a.window);
          }
        },
        action);
  }
  return decision.swallow;
}

bool input_hook_thread(platform::InputSource& source, const InputHookShared& shared) {
  WindowWorkQueue work(shared.host);
  Status grabbed =
      source.grab([&](const platform::RawInputEvent& raw) { return handle_raw_input(raw, shared, work); });
  if (grabbed) return true;
  write_stderr_line("[input] grab failed, fallback listen: " + grabbed.error());
  Status listened =
      source.listen([&](const platform::RawInputEvent& raw) { handle_raw_input(raw, shared, work); });
  if (listened) return true;
  const std::string line = "[input] listen failed: " + listened.error();
  write_stderr_line(line);
  shared.host->log_error(line);
  return false;
}

Status start_input_hook_thread(std::shared_ptr<platform::InputSource> source, InputHookShared shared) {
  if (input_hook_started.exchange(true)) return ok_status();
  try {
    std::thread([source = std::move(source), shared = std::move(shared)] {
      bool listening_ended_cleanly = false;
      try {
        listening_ended_cleanly = input_hook_thread(*source, shared);
      } catch (const std::exception& e) {
        write_stderr_line(std::string("[input] hook thread failed: ") + e.what());
      } catch (...) {
        write_stderr_line("[input] hook thread failed");
      }
      // A thread that could not listen lets a later start try again.
      if (!listening_ended_cleanly) input_hook_started.store(false);
    }).detach();
  } catch (const std::system_error& e) {
    input_hook_started.store(false);
    return fail(std::string("failed to spawn input hook thread: ") + e.what());
  }
  return ok_status();
}

}  // namespace nolu
