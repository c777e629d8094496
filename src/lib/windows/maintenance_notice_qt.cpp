#include "lib/windows/maintenance_notice_qt.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include <QCoreApplication>
#include <QTimer>

#include "lib/core/app_log.h"
#include "lib/core/input_window_wiring.h"
#include "lib/windows/app_desk.h"
#include "lib/windows/aux_windows.h"
#include "lib/windows/maintenance_notice.h"
#include "lib/windows/window_labels.h"

namespace nolu {

namespace {

// The pet page's handshake before an exit: it saves its click counts and answers with the request's id.
constexpr char kPersistClicksRequest[] = "plim-persist-clicks-before-exit";
constexpr char kPersistClicksDone[] = "plim-persist-clicks-done";

void flush_everything() {
  flush_app_log();
  std::fflush(stderr);
}

std::string new_request_id() {
  std::random_device seed;
  return "native-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
         std::to_string(seed());
}

class AppMaintenanceHost : public MaintenanceHost {
 public:
  explicit AppMaintenanceHost(framework::AppHandle app) : app_(std::move(app)) {}

  void log(LogLevel level, const std::string& message) override {
    app_log(level, kMaintenanceLogTarget, message);
  }
  void run_async(std::function<void()> task) override {
    // A pool that no longer takes tasks means the program is ending anyway.
    (void)app_.spawn(std::move(task));
  }
  Status run_on_main(std::function<void()> task) override { return app_.run_on_main(std::move(task)); }

  bool window_exists(const std::string& label) override { return app_.window(label).has_value(); }
  Status set_always_on_top(const std::string& label, bool on) override {
    return with_window(label, [on](const framework::WindowHandle& w) { return w.set_always_on_top(on); });
  }
  Status show_window(const std::string& label) override {
    return with_window(label, [](const framework::WindowHandle& w) { return w.show(); });
  }
  Status focus_window(const std::string& label) override {
    return with_window(label, [](const framework::WindowHandle& w) { return w.set_focus(); });
  }
  Status hide_window(const std::string& label) override {
    return with_window(label, [](const framework::WindowHandle& w) { return w.hide(); });
  }
  Status close_aux_window(const std::string& label) override {
    AppDesk desk(app_);
    return nolu::close_aux_window(desk, label);
  }
  Status emit_all(const std::string& event, const nlohmann::ordered_json& payload) override {
    return app_.emit_event(event, payload);
  }

  void reset_cursor_override() override { nolu::reset_cursor_override(); }
  void flush_log() override { flush_everything(); }
  bool start_exit_watchdog(std::chrono::milliseconds delay) override {
    return start_exit_watchdog_thread(delay, flush_everything);
  }

  void persist_clicks_then_exit(std::chrono::milliseconds wait) override {
    auto app = app_;
    const std::string main(kMainWindow);
    if (!app.is_listening(main, kPersistClicksRequest)) return end_loop(app);
    const std::string request_id = new_request_id();
    auto finished = std::make_shared<bool>(false);
    auto listener = std::make_shared<std::uint64_t>(0);
    auto finish = [app, finished, listener] {
      if (*finished) return;
      *finished = true;
      app.unlisten_native(*listener);
      end_loop(app);
    };
    // Only the pet page's own answer ends the wait: the same event from another window is not heard.
    *listener =
        app.listen_native(main, kPersistClicksDone, [finish, request_id](const nlohmann::json& payload) {
          if (payload.is_object() && payload.contains("requestId") && payload["requestId"] == request_id)
            finish();
        });
    QTimer::singleShot(wait, QCoreApplication::instance(), finish);
    if (Status sent = app.emit_to(main, kPersistClicksRequest, {{"requestId", request_id}}); !sent) finish();
  }

 private:
  static void end_loop(const framework::AppHandle& app) {
    flush_everything();
    // When the request cannot reach the loop, the process ends here.
    if (Status posted = app.run_on_main([] { QCoreApplication::exit(0); }); !posted) std::_Exit(0);
  }

  template <class F>
  Status with_window(const std::string& label, F operation) {
    auto window = app_.window(label);
    if (!window) return fail("window " + label + " not found");
    return operation(*window);
  }

  framework::AppHandle app_;
};

}  // namespace

void register_maintenance_notice_record(const framework::AppHandle& app) {
  app.manage(std::static_pointer_cast<MaintenanceHost>(std::make_shared<AppMaintenanceHost>(app)));
}

void exit_maintenance_app(const framework::AppHandle& app) {
  if (auto host = app.state<MaintenanceHost>()) nolu::exit_maintenance_app(*host);
}

}  // namespace nolu
