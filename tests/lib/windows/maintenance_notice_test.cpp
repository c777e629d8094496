// The maintenance notice on a fake desktop: the stored reference, the window
// task and its failures, hiding the other windows, and the exit with its
// watchdog.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "lib/windows/maintenance_notice.h"

namespace nolu {
namespace {

using nlohmann::json;

/// A desktop of named windows whose operations can be made to fail; tasks
/// wait in queues until the test runs them.
class FakeMaintenanceHost : public MaintenanceHost {
 public:
  void log(LogLevel level, const std::string& message) override {
    lines.push_back((level == LogLevel::info   ? "info "
                     : level == LogLevel::warn ? "warn "
                                               : "error ") +
                    message);
  }
  void run_async(std::function<void()> task) override { async.push_back(std::move(task)); }
  Status run_on_main(std::function<void()> task) override {
    if (main_refused) return fail(*main_refused);
    main.push_back(std::move(task));
    return ok_status();
  }
  bool window_exists(const std::string& label) override { return windows.count(label) > 0; }
  Status set_always_on_top(const std::string& label, bool on) override {
    return operation("top " + std::string(on ? "on " : "off ") + label);
  }
  Status show_window(const std::string& label) override { return operation("show " + label); }
  Status focus_window(const std::string& label) override { return operation("focus " + label); }
  Status hide_window(const std::string& label) override { return operation("hide " + label); }
  Status close_aux_window(const std::string& label) override {
    if (!windows.count(label)) return ok_status();
    return operation("close " + label);
  }
  Status emit_all(const std::string& event, const nlohmann::ordered_json& payload) override {
    if (Status done = operation("emit " + event); !done) return done;
    emitted.push_back(payload);
    return ok_status();
  }
  void reset_cursor_override() override { done.push_back("cursors"); }
  void flush_log() override { done.push_back("flush"); }
  bool start_exit_watchdog(std::chrono::milliseconds delay) override {
    done.push_back("watchdog " + std::to_string(delay.count()));
    return true;
  }
  void persist_clicks_then_exit(std::chrono::milliseconds wait) override {
    done.push_back("persist then exit " + std::to_string(wait.count()));
  }

  Status operation(const std::string& what) {
    done.push_back(what);
    if (failing.count(what)) return fail(what + " failed");
    return ok_status();
  }
  static void drain(std::deque<std::function<void()>>& queue) {
    while (!queue.empty()) {
      auto task = std::move(queue.front());
      queue.pop_front();
      task();
    }
  }
  void run_all() {
    while (!async.empty() || !main.empty()) {
      drain(async);
      drain(main);
    }
  }

  std::set<std::string> windows = {"main", "panel", "login", "update", "toast", "oss-notice", "about"};
  std::set<std::string> failing;
  std::optional<std::string> main_refused;
  std::deque<std::function<void()>> async, main;
  std::vector<std::string> lines, done;
  std::vector<json> emitted;
};

MaintenanceNoticePayload payload(const std::string& key) {
  return {"https://assets.example", "web", key, "web", std::nullopt};
}

std::string pid() { return std::to_string(::getpid()); }

class Maintenance : public testing::Test {
 protected:
  Status open(std::optional<MaintenanceNoticePayload> p) {
    return open_maintenance_notice(host, active, notice, p);
  }

  std::shared_ptr<FakeMaintenanceHost> host = std::make_shared<FakeMaintenanceHost>();
  std::shared_ptr<MaintenanceActiveState> active = std::make_shared<MaintenanceActiveState>();
  std::shared_ptr<MaintenanceNoticeState> notice = std::make_shared<MaintenanceNoticeState>();
};

TEST_F(Maintenance, the_first_request_turns_the_update_window_into_the_notice) {
  ASSERT_TRUE(open(std::nullopt));
  EXPECT_TRUE(active->active);
  host->run_all();
  EXPECT_EQ(host->done, (std::vector<std::string>{"top off update", "show update", "focus update",
                                                  "emit maintenance-notice-open"}));
  EXPECT_EQ(host->emitted, std::vector<json>{nullptr});
  EXPECT_EQ(host->lines,
            (std::vector<std::string>{
                "info open requested pid=" + pid(), "info window task queued pid=" + pid(),
                "info window task started pid=" + pid(), "info update window acquired pid=" + pid(),
                "info update window topmost disabled pid=" + pid(), "info update window shown pid=" + pid(),
                "info notice event emitted pid=" + pid()}));
  EXPECT_TRUE(active->active);
}

TEST_F(Maintenance, later_requests_announce_only_a_changed_reference) {
  ASSERT_TRUE(open(payload("a")));
  ASSERT_TRUE(open(payload("b")));  // before the task ran: the task reads the newest
  host->run_all();
  // The window task and the re-announcement of the change both carry the newest reference.
  ASSERT_EQ(host->emitted.size(), 2u);
  for (const json& emitted : host->emitted) EXPECT_EQ(emitted["titleKey"], "b");

  struct Step {
    std::optional<MaintenanceNoticePayload> payload;
    bool changed;
    std::string title_key;  // stored afterwards
  };
  const std::vector<Step> steps = {
      {payload("b"), false, "b"}, {payload("c"), true, "c"}, {std::nullopt, false, "c"}};
  for (const Step& step : steps) {
    host->lines.clear();
    host->emitted.clear();
    ASSERT_TRUE(open(step.payload));
    host->run_all();
    EXPECT_EQ(host->lines, std::vector<std::string>{"info duplicate 601 received pid=" + pid() +
                                                    " payload_changed=" + (step.changed ? "true" : "false")});
    EXPECT_EQ(host->emitted.size(), step.changed ? 1u : 0u);
    EXPECT_EQ(get_maintenance_notice_payload(notice.get())["titleKey"], step.title_key);
  }
  // The window was shown once for the whole activation.
  EXPECT_EQ(std::count(host->done.begin(), host->done.end(), "show update"), 1);
}

TEST_F(Maintenance, the_reference_is_written_with_all_five_keys) {
  EXPECT_EQ(get_maintenance_notice_payload(notice.get()), json(nullptr));
  EXPECT_EQ(get_maintenance_notice_payload(nullptr), json(nullptr));
  ASSERT_TRUE(open(payload("t")));
  // Every key is there, in the record's order, an absent field as null.
  EXPECT_EQ(get_maintenance_notice_payload(notice.get()).dump(),
            R"({"assetsHost":"https://assets.example","titleGroup":"web","titleKey":"t",)"
            R"("contentGroup":"web","contentKey":null})");
}

TEST_F(Maintenance, a_failed_window_task_clears_the_flag_and_the_next_request_starts_over) {
  struct Case {
    std::function<void(FakeMaintenanceHost&)> fault;
    std::string line;
  };
  const std::vector<Case> cases = {
      {[](FakeMaintenanceHost& h) { h.windows.erase("update"); },
       "error window task failed: 预创建的更新窗口不存在"},
      {[](FakeMaintenanceHost& h) { h.failing.insert("top off update"); },
       "error window task failed: top off update failed"},
      {[](FakeMaintenanceHost& h) { h.failing.insert("show update"); },
       "error window task failed: show update failed"},
      {[](FakeMaintenanceHost& h) { h.failing.insert("emit maintenance-notice-open"); },
       "error window task failed: emit maintenance-notice-open failed"},
      {[](FakeMaintenanceHost& h) { h.main_refused = "the event loop has ended"; },
       "error failed to dispatch window task: the event loop has ended"},
  };
  for (const Case& c : cases) {
    auto fresh = std::make_shared<FakeMaintenanceHost>();
    host = fresh;
    active->active = false;
    c.fault(*host);
    ASSERT_TRUE(open(payload("p")));
    EXPECT_TRUE(active->active);
    host->run_all();
    EXPECT_FALSE(active->active) << c.line;
    EXPECT_EQ(host->lines.back(), c.line);
    // Repaired, the next request shows the notice.
    host->windows.insert("update");
    host->failing.clear();
    host->main_refused.reset();
    host->lines.clear();
    ASSERT_TRUE(open(std::nullopt));
    host->run_all();
    EXPECT_TRUE(active->active);
    EXPECT_EQ(host->lines.back(), "info notice event emitted pid=" + pid()) << c.line;
  }
}

TEST_F(Maintenance, a_focus_error_does_not_stop_the_task) {
  host->failing.insert("focus update");
  ASSERT_TRUE(open(std::nullopt));
  host->run_all();
  EXPECT_TRUE(active->active);
  EXPECT_EQ(host->emitted.size(), 1u);
}

TEST_F(Maintenance, hiding_goes_past_a_failure_and_answers_only_for_main) {
  host->windows.erase("login");
  host->failing.insert("close toast");
  ASSERT_TRUE(hide_main_after_maintenance_notice_ready(*host));
  EXPECT_EQ(host->done, (std::vector<std::string>{"close panel", "close toast", "close oss-notice",
                                                  "close about", "hide main"}));
  EXPECT_EQ(host->lines, (std::vector<std::string>{"info notice rendered; hiding main pid=" + pid(),
                                                   "warn failed to hide toast: close toast failed"}));
  host->failing.insert("hide main");
  Status main_failed = hide_main_after_maintenance_notice_ready(*host);
  ASSERT_FALSE(main_failed);
  EXPECT_EQ(main_failed.error(), "hide main failed");
  host->windows.erase("main");
  EXPECT_TRUE(hide_main_after_maintenance_notice_ready(*host));
}

TEST_F(Maintenance, the_exit_writes_its_line_out_before_the_watchdog_and_lets_clicks_be_saved) {
  exit_maintenance_app(*host);
  EXPECT_EQ(host->lines, std::vector<std::string>{"info exit requested pid=" + pid()});
  EXPECT_EQ(host->done,
            (std::vector<std::string>{"cursors", "flush", "watchdog 3000", "persist then exit 1000"}));
}

// The real watchdog, in a child whose event loop never ends: the process is
// gone with code 0 soon after the 3 s, not before.
TEST(MaintenanceExitWatchdog, ends_the_process_with_code_0_while_the_loop_hangs) {
  const auto started = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!start_exit_watchdog_thread(kMaintenanceExitWatchdog, [] {})) ::_exit(3);
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));  // the hung shutdown
  }
  int status = 0;
  pid_t ended = 0;
  // Generous: the machine may be busy; the watchdog's own delay is the lower bound.
  for (int i = 0; i < 200 && ended == 0; ++i) {
    ended = ::waitpid(child, &status, WNOHANG);
    if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (ended == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    FAIL() << "the process still ran 20 s after the exit request";
  }
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_GE(took, kMaintenanceExitWatchdog);
}

}  // namespace
}  // namespace nolu
