// A program that ends right after its start while workers are busy with the
// log and the application handle, the way the companion ends (run by
// app_exit_test). Arguments: how long each worker keeps busy and the bound
// the end gives them, in milliseconds.
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "framework/application.h"
#include "lib/core/app_log.h"

namespace {

namespace fw = nolu::framework;
using Clock = std::chrono::steady_clock;

// What a slow start-up task touches: the program log, the handle's records,
// events and windows (which go through the main thread), and Qt's state.
void keep_busy(const fw::AppHandle& app, std::chrono::milliseconds busy) {
  const auto until = Clock::now() + busy;
  while (Clock::now() < until) {
    nolu::app_log(nolu::LogLevel::info, "probe", "worker still busy");
    (void)app.state<std::string>();
    (void)app.emit_event("probe-tick", 1);
    (void)app.window("main");
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

int run(int argc, char** argv) {
  const std::chrono::milliseconds busy(std::atoi(argv[1]));
  const std::chrono::milliseconds bound(std::atoi(argv[2]));
  fw::prepare_process_environment();
  fw::AppContext context;
  context.product_name = "Exit Probe";
  context.identifier = "com.example.exit-probe";
  bool clean;
  int code;
  {
    fw::Application app(argc, argv, context);
    const fw::AppHandle handle = app.handle();
    for (int i = 0; i < 4; ++i) handle.spawn([handle, busy] { keep_busy(handle, busy); });
    handle.exit(0);
    code = app.exec();
    clean = app.stop_workers(bound);
  }
  return fw::finish_run(code, !clean, nolu::flush_app_log);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const char* local = std::getenv("LOCALAPPDATA");
  nolu::install_app_log(std::make_shared<nolu::AppLog>(
      nolu::program_log_settings(local ? local : "", "com.example.exit-probe", "Exit Probe")));
  return run(argc, argv);
}
