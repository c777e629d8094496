#include "lib/input/input_hook.h"

#include <cstdio>
#include <exception>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>
#include <typeinfo>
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
      if (work.kind == WindowWork::Kind::apply_main_passthrough) {
        slot.cursor_x = work.cursor_x;
        slot.cursor_y = work.cursor_y;
      }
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

namespace {

std::string_view raw_kind_name(platform::RawInputKind kind) {
  switch (kind) {
    case platform::RawInputKind::key_press:
      return "key-press";
    case platform::RawInputKind::key_release:
      return "key-release";
    case platform::RawInputKind::button_press:
      return "button-press";
    case platform::RawInputKind::button_release:
      return "button-release";
    case platform::RawInputKind::motion:
      return "motion";
  }
  return "unknown";
}

// Writes a line to standard error and the program log; a log that fails itself is left at stderr.
void report_error(InputHookHost& host, const std::string& line) {
  write_stderr_line(line);
  try {
    host.log_error(line);
  } catch (...) {
  }
}

// One bad event must not end the hook: its fault is reported once per kind and the next event is handled.
class GuardedHandler {
 public:
  explicit GuardedHandler(const InputHookShared& shared) : shared_(shared), work_(shared.host) {}

  bool operator()(const platform::RawInputEvent& raw) {
    try {
      return handle_raw_input(raw, shared_, work_);
    } catch (const std::exception& e) {
      report_once(raw.kind, typeid(e).name(), e.what());
    } catch (...) {
      report_once(raw.kind, "unknown", "unknown fault");
    }
    return false;
  }

 private:
  void report_once(platform::RawInputKind kind, std::string_view fault, std::string_view what) {
    const std::string name(raw_kind_name(kind));
    if (!reported_.insert(name + "/" + std::string(fault)).second) return;
    report_error(*shared_.host, "[input] " + name + " event failed: " + std::string(what));
  }

  const InputHookShared& shared_;
  WindowWorkQueue work_;
  std::set<std::string> reported_;
};

}  // namespace

bool input_hook_thread(platform::InputSource& source, const InputHookShared& shared) {
  GuardedHandler handle(shared);
  Status grabbed = source.grab([&](const platform::RawInputEvent& raw) { return handle(raw); });
  if (grabbed) return true;
  write_stderr_line("[input] grab failed, fallback listen: " + grabbed.error());
  Status listened = source.listen([&](const platform::RawInputEvent& raw) { handle(raw); });
  if (listened) return true;
  report_error(*shared.host, "[input] listen failed: " + listened.error());
  return false;
}

Status start_input_hook_thread(std::shared_ptr<platform::InputSource> source, InputHookShared shared,
                               InputHookThread& hook) {
  if (input_hook_started.exchange(true)) return ok_status();
  // A thread that ended by itself (its listen failed) is joined before the next one takes its place.
  if (hook.thread.joinable()) hook.thread.join();
  auto ended = std::make_shared<std::promise<void>>();
  std::shared_future<void> ended_future = ended->get_future().share();
  try {
    hook.thread = std::thread([source, shared = std::move(shared), ended] {
      try {
        (void)input_hook_thread(*source, shared);
      } catch (const std::exception& e) {
        report_error(*shared.host, std::string("[input] hook thread failed: ") + e.what());
      } catch (...) {
        report_error(*shared.host, "[input] hook thread failed");
      }
      // Listening has ended (a failure, or a stop): a later start may try again.
      input_hook_started.store(false);
      ended->set_value();
    });
  } catch (const std::system_error& e) {
    input_hook_started.store(false);
    return fail(std::string("failed to spawn input hook thread: ") + e.what());
  }
  hook.source = std::move(source);
  hook.ended = std::move(ended_future);
  return ok_status();
}

bool stop_input_hook_thread(InputHookThread& hook, std::chrono::milliseconds bound) {
  if (!hook.thread.joinable()) return true;
  hook.source->stop();
  if (hook.ended.wait_for(bound) != std::future_status::ready) {
    hook.thread.detach();
    return false;
  }
  hook.thread.join();
  return true;
}

}  // namespace nolu
