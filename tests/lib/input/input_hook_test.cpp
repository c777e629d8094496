#include "lib/input/input_hook.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <X11/keysym.h>

#include "platform/fake/fake_input_source.h"

namespace nolu {
namespace {

using platform::FakeInputSource;
using platform::RawInputEvent;
using platform::RawInputKind;

// Records what the hook thread asks of the program; main-thread tasks wait in
// a queue until the test runs them.
class RecordingHost : public InputHookHost {
 public:
  void emit(const HookEmit& e) override {
    if (before_emit) before_emit(e);
    std::lock_guard lock(mutex);
    emitted.push_back(e.event + ":" + e.payload.dump());
    changed.notify_all();
  }
  bool hotkeys_suspended() const override { return suspended; }
  void remember_foreground_window(std::uint64_t window) override {
    std::lock_guard lock(mutex);
    remembered.push_back(window);
  }
  bool post_to_main(std::function<void()> task) override {
    std::lock_guard lock(mutex);
    if (loop_ended) return false;
    tasks.push_back(std::move(task));
    return true;
  }
  void log_error(std::string_view line) override {
    std::lock_guard lock(mutex);
    errors.emplace_back(line);
  }
  void run_window_work(const WindowWork& work) override { ran.push_back(work); }

  void run_main_tasks() {
    std::deque<std::function<void()>> pending;
    {
      std::lock_guard lock(mutex);
      pending.swap(tasks);
    }
    for (auto& task : pending) task();
  }

  std::function<void(const HookEmit&)> before_emit;  // may throw or block, as a broken program would
  std::mutex mutex;
  std::condition_variable changed;
  bool suspended = false;
  bool loop_ended = false;
  std::vector<std::string> emitted;
  std::vector<std::uint64_t> remembered;
  std::deque<std::function<void()>> tasks;
  std::vector<std::string> errors;
  std::vector<WindowWork> ran;
};

struct Fixture {
  std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
  InputHookShared shared{std::make_shared<MainPassthroughState>(), std::make_shared<WindowSnapshotCell>(),
                         host};

  Fixture() {
    shared.windows->update([](WindowSnapshot& s) {
      s.main = WindowSnapshot::PetWindow{.native_id = 1, .outer = {0, 0, 800, 600}};
    });
  }
};

RawInputEvent key(RawInputKind kind, std::uint32_t keycode, std::uint32_t keysym) {
  return {.kind = kind, .keycode = keycode, .keysym = keysym};
}
RawInputEvent motion(double x, double y) { return {.kind = RawInputKind::motion, .x = x, .y = y}; }
RawInputEvent button(RawInputKind kind, std::uint32_t b, double x, double y) {
  return {.kind = kind, .button = b, .x = x, .y = y};
}

TEST(InputHookThread, grab_fails_on_this_platform_so_it_listens_and_reports_events) {
  Fixture f;
  FakeInputSource source(
      {.events = {key(RawInputKind::key_press, 38, 'a'), key(RawInputKind::key_release, 38, 'a'),
                  button(RawInputKind::button_press, 1, 10, 20),
                  button(RawInputKind::button_release, 1, 10, 20),
                  button(RawInputKind::button_press, 5, 10, 20), motion(30, 40)},
       .grab_error = "Unsupported(\"no grab\")"});
  testing::internal::CaptureStderr();
  EXPECT_TRUE(input_hook_thread(source, f.shared));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "[input] grab failed, fallback listen: Unsupported(\"no grab\")\n");
  EXPECT_EQ(source.listen_calls(), 1);
  EXPECT_EQ(f.host->emitted, (std::vector<std::string>{
                                 R"(key-press:"KeyA")",
                                 R"(key-release:"KeyA")",
                                 R"(mouse-button:{"button":"left","action":"press"})",
                                 R"(mouse-button:{"button":"left","action":"release"})",
                                 R"(mouse-move:{"x":30.0,"y":40.0})",
                             }));
  EXPECT_TRUE(f.host->errors.empty());
  // One refresh of the click-through, run on the main thread, with the cursor of the move.
  f.host->run_main_tasks();
  const WindowWork refresh{.kind = WindowWork::Kind::apply_main_passthrough, .cursor_x = 30, .cursor_y = 40};
  EXPECT_EQ(f.host->ran, std::vector<WindowWork>{refresh});
}

TEST(InputHookThread, grab_mode_passes_the_swallow_decision_back) {
  Fixture f;
  {
    std::lock_guard lock(f.shared.state->mutex);
    f.shared.state->force_cursor_ignore = true;
    f.shared.state->swallow_mouse = true;
  }
  f.shared.windows->update([](WindowSnapshot& s) { s.panel = ScreenRect{500, 0, 800, 300}; });
  FakeInputSource source(
      {.events = {button(RawInputKind::button_press, 1, 10, 20), key(RawInputKind::key_press, 38, 'a'),
                  button(RawInputKind::button_press, 1, 600, 20)}});
  testing::internal::CaptureStderr();
  EXPECT_TRUE(input_hook_thread(source, f.shared));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(source.listen_calls(), 0);
  // A drag holds presses on the pet; keys are never held, nor presses on the panel.
  EXPECT_EQ(source.grab_decisions(), (std::vector<bool>{true, false, false}));
}

TEST(InputHookThread, a_failed_listen_is_written_to_stderr_and_the_log) {
  Fixture f;
  FakeInputSource source({.events = {motion(1, 1)},
                          .grab_error = "Unsupported(\"no grab\")",
                          .listen_error = "MissingDisplay(\":9\")"});
  testing::internal::CaptureStderr();
  EXPECT_FALSE(input_hook_thread(source, f.shared));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[input] listen failed: MissingDisplay(\":9\")\n"), std::string::npos);
  EXPECT_EQ(f.host->errors, std::vector<std::string>{"[input] listen failed: MissingDisplay(\":9\")"});
}

TEST(InputHookThread, suspended_hotkeys_hold_back_presses_only) {
  Fixture f;
  f.host->suspended = true;
  FakeInputSource source(
      {.events = {key(RawInputKind::key_press, 71, XK_F5), key(RawInputKind::key_release, 71, XK_F5)},
       .grab_error = "x"});
  testing::internal::CaptureStderr();
  input_hook_thread(source, f.shared);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(f.host->emitted, std::vector<std::string>{R"(key-release:"F5")"});
}

TEST(InputHookThread, foreground_changes_reach_the_program) {
  Fixture f;
  f.shared.windows->update([](WindowSnapshot& s) {
    s.foreground_window = 77;
    s.foreground_class = "Terminal";
  });
  FakeInputSource source({.events = {motion(5, 5)}, .grab_error = "x"});
  testing::internal::CaptureStderr();
  input_hook_thread(source, f.shared);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(f.host->remembered, std::vector<std::uint64_t>{77});
}

TEST(WindowWorkQueue, at_most_one_task_of_each_kind_is_pending) {
  auto host = std::make_shared<RecordingHost>();
  WindowWorkQueue queue(host);
  for (int i = 0; i < 100; ++i) queue.post({.kind = WindowWork::Kind::apply_main_passthrough});
  queue.post({.kind = WindowWork::Kind::set_overlay_cursor_active, .cursor = {true, true, false}});
  queue.post({.kind = WindowWork::Kind::set_overlay_cursor_active, .cursor = {true, false, true}});
  queue.post({.kind = WindowWork::Kind::cancel_dock_menu_on_press, .force = true});
  queue.post({.kind = WindowWork::Kind::cancel_dock_menu_on_press, .force = false});
  EXPECT_EQ(host->tasks.size(), 3u);
  host->run_main_tasks();
  EXPECT_EQ(host->ran,
            (std::vector<WindowWork>{
                {.kind = WindowWork::Kind::apply_main_passthrough},
                {.kind = WindowWork::Kind::set_overlay_cursor_active, .cursor = {true, false, true}},
                {.kind = WindowWork::Kind::cancel_dock_menu_on_press, .force = true},
            }));
  // Once run, the next post queues a fresh task with its own arguments.
  queue.post({.kind = WindowWork::Kind::cancel_dock_menu_on_press, .force = false});
  EXPECT_EQ(host->tasks.size(), 1u);
  host->run_main_tasks();
  EXPECT_EQ(host->ran.back(),
            (WindowWork{.kind = WindowWork::Kind::cancel_dock_menu_on_press, .force = false}));
}

TEST(WindowWorkQueue, a_refused_post_does_not_block_later_ones) {
  auto host = std::make_shared<RecordingHost>();
  WindowWorkQueue queue(host);
  host->loop_ended = true;
  queue.post({.kind = WindowWork::Kind::apply_main_passthrough});
  EXPECT_TRUE(host->tasks.empty());
  host->loop_ended = false;
  queue.post({.kind = WindowWork::Kind::apply_main_passthrough});
  EXPECT_EQ(host->tasks.size(), 1u);
}

TEST(WindowSnapshotCell, readers_keep_their_copy_while_updates_publish_new_ones) {
  WindowSnapshotCell cell;
  auto before = cell.read();
  cell.update([](WindowSnapshot& s) { s.overlay_enabled = true; });
  cell.update([](WindowSnapshot& s) { s.panel = ScreenRect{1, 2, 3, 4}; });
  EXPECT_FALSE(before->overlay_enabled);
  auto after = cell.read();
  EXPECT_TRUE(after->overlay_enabled);
  EXPECT_EQ(after->panel, (ScreenRect{1, 2, 3, 4}));
  cell.publish(WindowSnapshot{});
  EXPECT_FALSE(cell.read()->overlay_enabled);
  EXPECT_TRUE(after->overlay_enabled);
}

TEST(InputHookThread, a_faulty_event_is_reported_once_per_kind_and_listening_goes_on) {
  Fixture f;
  f.host->before_emit = [](const HookEmit& e) {
    if (e.event == "key-press") throw std::runtime_error("emit refused " + e.payload.dump());
    if (e.event == "mouse-move") throw 7;
  };
  FakeInputSource source(
      {.events = {key(RawInputKind::key_press, 38, 'a'), key(RawInputKind::key_press, 56, 'b'),
                  key(RawInputKind::key_release, 38, 'a'), motion(3, 4), motion(5, 6),
                  button(RawInputKind::button_press, 1, 10, 20)},
       .grab_error = "x"});
  testing::internal::CaptureStderr();
  EXPECT_TRUE(input_hook_thread(source, f.shared));
  const std::string err = testing::internal::GetCapturedStderr();
  const std::vector<std::string> lines = {
      R"([input] key-press event failed: emit refused "KeyA")",
      "[input] motion event failed: unknown fault",
  };
  EXPECT_EQ(err, "[input] grab failed, fallback listen: x\n" + lines[0] + "\n" + lines[1] + "\n");
  EXPECT_EQ(f.host->errors, lines);
  // Every event after a fault is still handled.
  EXPECT_EQ(f.host->emitted, (std::vector<std::string>{
                                 R"(key-release:"KeyA")",
                                 R"(mouse-button:{"button":"left","action":"press"})",
                             }));
}

TEST(InputHookThread, a_fault_in_grab_mode_passes_the_event_on) {
  Fixture f;
  {
    std::lock_guard lock(f.shared.state->mutex);
    f.shared.state->force_cursor_ignore = true;
    f.shared.state->swallow_mouse = true;
  }
  f.host->before_emit = [](const HookEmit&) { throw std::runtime_error("no"); };
  FakeInputSource source({.events = {button(RawInputKind::button_press, 1, 10, 20)}});
  testing::internal::CaptureStderr();
  EXPECT_TRUE(input_hook_thread(source, f.shared));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(source.grab_decisions(), std::vector<bool>{false});
}

// Waits until the host has seen `count` events.
bool wait_for_events(RecordingHost& host, std::size_t count) {
  std::unique_lock lock(host.mutex);
  return host.changed.wait_for(lock, std::chrono::seconds(5), [&] { return host.emitted.size() >= count; });
}

TEST(StartInputHookThread, starts_once_and_stops_with_a_join) {
  Fixture f;
  auto first = std::make_shared<FakeInputSource>(FakeInputSource::Script{
      .events = {key(RawInputKind::key_release, 65, ' ')}, .grab_error = "x", .hold_until_stopped = true});
  auto second = std::make_shared<FakeInputSource>(
      FakeInputSource::Script{.events = {key(RawInputKind::key_release, 9, 0)}, .grab_error = "x"});
  InputHookThread hook, again;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(start_input_hook_thread(first, f.shared, hook));
  ASSERT_TRUE(wait_for_events(*f.host, 1));
  ASSERT_TRUE(start_input_hook_thread(second, f.shared, again));
  EXPECT_FALSE(again.thread.joinable());
  EXPECT_EQ(second->listen_calls(), 0);

  EXPECT_TRUE(stop_input_hook_thread(hook, std::chrono::seconds(5)));
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(first->stopped());
  EXPECT_FALSE(hook.thread.joinable());
  std::lock_guard lock(f.host->mutex);
  EXPECT_EQ(f.host->emitted, std::vector<std::string>{R"(key-release:"Space")"});
}

TEST(StartInputHookThread, a_thread_stuck_in_an_event_is_left_after_the_bound) {
  Fixture f;
  std::promise<void> entered, release;
  std::shared_future<void> released = release.get_future().share();
  f.host->before_emit = [&entered, released](const HookEmit&) {
    entered.set_value();
    released.wait();
  };
  auto source = std::make_shared<FakeInputSource>(FakeInputSource::Script{
      .events = {key(RawInputKind::key_release, 65, ' ')}, .grab_error = "x", .hold_until_stopped = true});
  InputHookThread hook;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(start_input_hook_thread(source, f.shared, hook));
  entered.get_future().wait();
  EXPECT_FALSE(stop_input_hook_thread(hook, std::chrono::milliseconds(50)));
  EXPECT_FALSE(hook.thread.joinable());
  // Released, the left thread finishes its event and ends on its own.
  release.set_value();
  EXPECT_EQ(hook.ended.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(wait_for_events(*f.host, 1));
}

TEST(StartInputHookThread, stopping_a_hook_that_never_started_succeeds) {
  InputHookThread hook;
  EXPECT_TRUE(stop_input_hook_thread(hook, std::chrono::milliseconds(1)));
}

}  // namespace
}  // namespace nolu
