#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>
#include <QCoreApplication>

#include "base/app_paths.h"
#include "framework/app_core.h"
#include "framework/plugins/instance_claim.h"
#include "framework/plugins/plugins.h"

namespace nolu::framework {

namespace {

// Main thread only.
std::unique_ptr<InstanceHold> g_hold;

void report_problem(const std::string& line) {
  std::fprintf(stderr, "[single-instance] %s\n", line.c_str());
  std::fflush(stderr);
}

std::string current_folder() {
  std::unique_ptr<char, decltype(&std::free)> folder(::getcwd(nullptr, 0), &std::free);
  return folder ? folder.get() : "";
}

}  // namespace

Result<bool> claim_single_instance(Application& app, SecondInstanceHandler on_second_instance) {
  AppHandle handle = app.handle();
  InstanceSettings settings;
  settings.identifier = handle.context().identifier;
  settings.uid = ::getuid();
  const EnvLookup env = process_environment();
  const auto home = env("HOME");
  settings.folder = instance_folder_choice(
      std::getenv("XDG_RUNTIME_DIR"), std::getenv("TMPDIR"),
      user_cache_folder(std::getenv("XDG_CACHE_HOME"), home ? home->c_str() : nullptr), settings.uid);
  settings.server.report = report_problem;
  // Weak: the hold lives until the process ends, the application does not.
  HandOverSink sink = [core = std::weak_ptr<AppCore>(handle.core()), on_second_instance](HandOver start,
                                                                                         HandOverAck ack) {
    auto alive = core.lock();
    if (!alive) return false;
    AppHandle app(alive);
    // Confirmed only once the handler ran: a start queued behind an ending loop is never confirmed.
    return app
        .run_on_main([app, on_second_instance, start = std::move(start), ack = std::move(ack)] {
          if (on_second_instance) on_second_instance(app, start.args, start.cwd);
          ack();
        })
        .ok();
  };
  auto claim =
      claim_instance(std::move(settings), HandOver{handle.args(), current_folder()}, std::move(sink));
  if (!claim) return fail(claim.error());
  if (!claim.value().hold) return false;
  g_hold = std::move(claim.value().hold);
  // An ending program takes no start over (the newcomer then waits for the lock); the lock stays to the end.
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] {
    if (g_hold) g_hold->server.reset();
  });
  return true;
}

Status relaunch_single_instance(const std::function<Status()>& start_new) {
  if (!g_hold) return start_new();
  Status started = relaunch_instance(*g_hold, start_new);
  if (!started && !holds_instance(*g_hold)) {
    // Another process holds the name now: this one must not run beside it.
    report_problem(started.error() + "; ending");
    QCoreApplication::exit(1);
  }
  return started;
}

}  // namespace nolu::framework
