#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "base/result.h"
#include "lib/input/input_events.h"
#include "lib/input/passthrough_state.h"
#include "platform/input_source.h"

namespace nolu {

/// The window facts the hook thread reads, published by the main thread. A
/// reader gets an immutable copy that stays valid however often it is replaced.
class WindowSnapshotCell {
 public:
  WindowSnapshotCell();

  std::shared_ptr<const WindowSnapshot> read() const;
  /// Replaces the whole snapshot.
  void publish(WindowSnapshot snapshot);
  /// Changes some fields: copies the current snapshot, edits and publishes it.
  /// Edits from several threads are applied one after the other.
  void update(const std::function<void(WindowSnapshot&)>& edit);

 private:
  mutable std::mutex read_mutex_;
  std::mutex edit_mutex_;
  std::shared_ptr<const WindowSnapshot> current_;
};

/// What the hook thread needs of the program. Implemented by the Qt side;
/// tests use a recording fake.
class InputHookHost {
 public:
  virtual ~InputHookHost() = default;

  // Called on the hook thread.

  /// Sends an event to the pages; a failure is ignored.
  virtual void emit(const HookEmit& emit) = 0;
  /// The hotkeys are suspended while a page captures a new shortcut.
  virtual bool hotkeys_suspended() const = 0;
  /// Stores the window for the focus hand-back when it differs from the stored one.
  virtual void remember_foreground_window(std::uint64_t window) = 0;
  /// Queues a task on the main thread; false once the event loop has ended.
  virtual bool post_to_main(std::function<void()> task) = 0;
  /// Writes one error line to the program log.
  virtual void log_error(std::string_view line) = 0;

  // Called on the main thread.

  /// Carries out window work of the handler.
  virtual void run_window_work(const WindowWork& work) = 0;
};

/// Hands window work to the main thread with at most one task pending of
/// each kind: work that arrives while its kind is pending is merged into it
/// (latest cursor request and cursor position win, a forced cancel stays
/// forced), so a fast mouse cannot pile up tasks behind a busy main thread.
class WindowWorkQueue {
 public:
  explicit WindowWorkQueue(std::shared_ptr<InputHookHost> host);

  void post(const WindowWork& work);

 private:
  struct Slots {
    std::mutex mutex;
    std::array<bool, WindowWork::kKindCount> pending{};
    std::array<WindowWork, WindowWork::kKindCount> work{};
  };
  std::shared_ptr<InputHookHost> host_;
  std::shared_ptr<Slots> slots_;
};

/// Everything the hook thread shares with the rest of the program.
struct InputHookShared {
  std::shared_ptr<MainPassthroughState> state;
  std::shared_ptr<WindowSnapshotCell> windows;
  std::shared_ptr<InputHookHost> host;
};

/// Handles one raw event: runs the handler and carries out its actions.
/// Returns whether the event is to be dropped.
bool handle_raw_input(const platform::RawInputEvent& raw, const InputHookShared& shared,
                      WindowWorkQueue& work);

/// Body of the input hook thread: tries grab mode, and when that fails writes
/// "[input] grab failed, fallback listen: <error>" to standard error and
/// listens instead. A failed listen writes "[input] listen failed: <error>"
/// to standard error and the program log; then the thread ends.
/// Each event is handled on its own: a fault while handling one is written
/// once per kind (event kind and fault type) as "[input] <kind> event failed:
/// <what>" to standard error and the program log, and listening goes on.
/// Returns false when listening failed.
bool input_hook_thread(platform::InputSource& source, const InputHookShared& shared);

/// The running hook thread, as its starter holds it for the orderly end.
struct InputHookThread {
  std::shared_ptr<platform::InputSource> source;
  std::thread thread;
  std::shared_future<void> ended;  // ready once the thread's body has returned
};

/// Starts the hook thread into `hook`: one for the process. A call while it
/// runs does nothing and succeeds (leaving `hook` as it is); a failure to
/// create the thread is returned. Once listening has ended (it failed, or
/// was stopped) a later call starts it again.
Status start_input_hook_thread(std::shared_ptr<platform::InputSource> source, InputHookShared shared,
                               InputHookThread& hook);

/// Stops the hook's source and waits up to `bound` for the thread to end.
/// True when it ended and was joined, or never ran; a thread that outlives
/// the bound is left to end by itself.
bool stop_input_hook_thread(InputHookThread& hook, std::chrono::milliseconds bound);

}  // namespace nolu
