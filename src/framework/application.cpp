#include "framework/application.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>
#include <csignal>

#include <QApplication>
#include <QMenu>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include "base/app_paths.h"
#include "build_kind/test_hook.h"
#include "framework/app_core.h"
#include "framework/asset_scheme.h"
#include "framework/bridge_script.h"
#include "framework/compositor_follow.h"
#include "framework/drawn_shape.h"
#include "framework/heap_trim.h"
#include "framework/plugins/relaunch_handover.h"
#include "framework/web_window.h"
#include "platform/x11/x11_display_loss.h"
#include "platform/x11/x11_window_hints.h"

namespace nolu::framework {

namespace {

/// Adds one switch to those the web engine reads from its variable, after any already there.
void add_web_engine_flag(std::string_view flag) {
  const char* current = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
  std::string flags = current ? current : "";
  if (flags.find(flag) != std::string::npos) return;
  flags += flags.empty() ? "" : " ";
  flags += flag;
  setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.c_str(), 1);
}

// At most this many transfers (and other calls that wait on something outside
// the program) run at once; more wait their turn, a window's share of them bounded.
constexpr std::size_t kOutsideWorkers = 4;
constexpr std::size_t kOutsideWindowLimit = 16;
// Transfers wait as long as a silent host keeps them, so two windows' transfers
// could hold every worker. Spare workers start the first transfer of a window
// that runs none at once: one for each window whose page reaches them (the pet,
// the panel and the update window) and one more.
constexpr std::size_t kOutsideSpareWorkers = 4;

// One worker per processor, 2 to 8. Tests ask for the count of a small machine.
unsigned worker_thread_count() {
  unsigned count = std::thread::hardware_concurrency();
  if (const auto asked = test_hook("NOLU_TEST_WORKER_THREADS"); asked && !asked->empty())
    count = static_cast<unsigned>(std::strtoul(asked->c_str(), nullptr, 10));
  return std::clamp(count, 2u, 8u);
}

}  // namespace

void prepare_process_environment() {
  // A relaunched program opens the web profile only once the process before it has let it go.
  if (wait_for_predecessor(kPredecessorWaitLimit) == PredecessorWait::timed_out)
    std::fprintf(stderr, "[process] the previous process still runs after %lld ms; starting anyway\n",
                 static_cast<long long>(kPredecessorWaitLimit.count()));
  setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
  start_engine_processes_with_trimmed_heaps();
  // Our pages are flat 2D pictures and text, drawn a few times a minute when
  // idle. Through OpenGL every frame recomposes the whole window: the pet's
  // window covers its monitor, and on a machine without a GPU (a software GL)
  // that is ~100 ms of a core for each blink. The software scene graph copies
  // what the web engine drew without a GL context. Whoever needs the GL path
  // can still ask for it in the environment.
  setenv("QT_QUICK_BACKEND", "software", 0);
  // Drawn in software, nothing of ours uses OpenGL: without a GL integration
  // the windowing plugin does not load the GL driver (here a software GL
  // with its shader compiler, about 18 MiB of private memory a program).
  if (drawing_in_software()) setenv("QT_XCB_GL_INTEGRATION", "none", 0);
  // The engine's low-memory mode: our pages are small, local and our own, and
  // sit loaded all day mostly hidden; in this mode they share render processes
  // and the engine keeps smaller caches and heaps (a sixth less private memory,
  // the same CPU per key).
  add_web_engine_flag("--enable-low-end-device-mode");
  export_app_folder_variables();
}

namespace {

/// Qt needs argc to outlive the application; the copy lives as long as the process.
int& stored_argc(int argc) {
  static int value = argc;
  return value;
}

std::string web_profile_folder(const std::string& identifier) {
  const char* local = std::getenv("LOCALAPPDATA");
  std::filesystem::path base =
      (local && *local) ? local : resolve_app_folders(process_environment()).local_app_data;
  return (base / identifier / "webview").string();
}

void configure_remote_debugging() {
  // Only a test asks for the debugging port; nothing inherited opens one.
  if (const auto port = test_hook("NOLU_REMOTE_DEBUGGING_PORT"); port && !port->empty())
    setenv("QTWEBENGINE_REMOTE_DEBUGGING", port->c_str(), 1);
  else
    unsetenv("QTWEBENGINE_REMOTE_DEBUGGING");
}

int g_signal_pipe[2] = {-1, -1};

void on_termination_signal(int signal) {
  const int saved_errno = errno;  // the interrupted code may be about to read it
  const char byte = static_cast<char>(signal);
  (void)!::write(g_signal_pipe[0], &byte, 1);
  errno = saved_errno;
}

/// Turns SIGTERM, SIGINT and SIGHUP into an orderly end on the main thread.
void install_termination_signals(const std::shared_ptr<AppCore>& core) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signal_pipe) != 0) return;
  auto* notifier = new QSocketNotifier(g_signal_pipe[1], QSocketNotifier::Read, qApp);
  std::weak_ptr<AppCore> weak = core;
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [weak] {
    char byte = 0;
    (void)!::read(g_signal_pipe[1], &byte, 1);
    auto core = weak.lock();
    if (!core) {
      QCoreApplication::exit(0);
      return;
    }
    if (byte == SIGHUP && core->hang_up_handler)
      core->hang_up_handler(core->handle());
    else if (core->termination_handler)
      core->termination_handler(core->handle());
    else
      core->request_exit();
  });
  struct sigaction action {};
  action.sa_handler = on_termination_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
  // Started under nohup, the hang-up was meant to pass the program by.
  struct sigaction inherited {};
  if (::sigaction(SIGHUP, nullptr, &inherited) == 0 && inherited.sa_handler != SIG_IGN)
    ::sigaction(SIGHUP, &action, nullptr);
}

/// The display going away ends the run as its handler decides, never from inside the toolkit.
void watch_display(const std::shared_ptr<AppCore>& core) {
  std::weak_ptr<AppCore> weak = core;
  (void)platform::watch_x11_display_loss([weak] {
    auto core = weak.lock();
    if (!core) return;
    if (core->display_lost_handler)
      core->display_lost_handler(core->handle());
    else
      QCoreApplication::exit(0);
  });
}

}  // namespace

Application::Application(int& argc, char** argv, AppContext context) : core_(std::make_shared<AppCore>()) {
  core_->self = core_;
  core_->main_thread = std::this_thread::get_id();
  for (int i = 0; i < argc; ++i) core_->args.emplace_back(argv[i]);
  core_->context = std::move(context);
  core_->scale_override = parse_scale_override(test_hook("NOLU_TEST_SCALE"));
  core_->pool = std::make_unique<WorkerPool>(worker_thread_count());
  core_->outside = std::make_unique<WorkerPool>(kOutsideWorkers, kOutsideWindowLimit, "the transfer queue",
                                                kOutsideSpareWorkers);

  configure_remote_debugging();
  register_app_scheme();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  new QApplication(stored_argc(argc), argv);
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setApplicationName(QString::fromStdString(core_->context.product_name));
  QApplication::setApplicationVersion(QString::fromStdString(core_->context.version));
  install_compositor_follow(*core_);
  platform::watch_x11_user_input();
  watch_display(core_);

  // One profile for every window. Normally a named, persistent one: storage is shared and kept
  // across restarts; an off-the-record one writes nothing to disk.
  QWebEngineProfile* profile = nullptr;
  if (core_->context.web_storage_in_memory) {
    profile = new QWebEngineProfile(qApp);
  } else {
    profile = new QWebEngineProfile(QString::fromStdString(core_->context.identifier), qApp);
    std::string storage = web_profile_folder(core_->context.identifier);
    profile->setPersistentStoragePath(QString::fromStdString(storage));
    profile->setCachePath(QString::fromStdString(storage + "/cache"));
    profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
  }
  profile->installUrlSchemeHandler("app", new AssetSchemeHandler(core_, profile));
  for (const auto& script : bridge_scripts()) profile->scripts()->insert(script);
  core_->profile = profile;

  register_builtin_commands(*this);
  install_test_hooks(*core_);
  install_termination_signals(core_);
}

namespace {

// Ends posting to the main thread and drops what is queued: anyone waiting on it is told the loop has ended.
void end_main_thread_work(AppCore& core) {
  {
    std::lock_guard lock(core.post_mutex);
    core.loop_ended = true;
  }
  QCoreApplication::removePostedEvents(nullptr);
}

// Both kinds of workers stop taking work at once, then share the one bound.
bool stop_all_workers(AppCore& core, std::chrono::milliseconds bound) {
  core.outside->close();
  const auto deadline = std::chrono::steady_clock::now() + bound;
  const bool pool_ended = core.pool->stop(bound);
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  const bool outside_ended = core.outside->stop(std::max(left, std::chrono::milliseconds(0)));
  return pool_ended && outside_ended;
}

}  // namespace

bool Application::stop_workers(std::chrono::milliseconds bound) {
  end_main_thread_work(*core_);
  return stop_all_workers(*core_, bound);
}

Application::~Application() {
  end_main_thread_work(*core_);
  // Workers still running hold the handle; the pool keeps their state, not ours.
  (void)stop_all_workers(*core_, WorkerPool::kDefaultStopBound);
  for (auto& [id, tray] : core_->trays) delete tray.icon, delete tray.menu;
  core_->trays.clear();
  auto windows = std::move(core_->windows);
  for (auto& [label, window] : windows) delete window;
  delete core_->profile;
  core_->profile = nullptr;
  // Closing a display that went away would end the process from inside the toolkit.
  if (!platform::x11_display_lost()) delete qApp;
}

AppHandle Application::handle() const { return AppHandle(core_); }
void Application::set_dispatcher(CommandDispatcher dispatcher) { core_->dispatcher = std::move(dispatcher); }
void Application::set_window_event_handler(WindowEventHandler handler) {
  core_->window_event_handler = std::move(handler);
}
void Application::set_work_area_reader(WorkAreaReader reader) { core_->work_area_reader = std::move(reader); }

void Application::set_menu_event_listener(MenuEventListener listener) {
  core_->menu_listener = std::move(listener);
}
void Application::set_termination_handler(std::function<void(const AppHandle&)> handler) {
  core_->termination_handler = std::move(handler);
}
void Application::set_hang_up_handler(std::function<void(const AppHandle&)> handler) {
  core_->hang_up_handler = std::move(handler);
}
void Application::set_exit_request_handler(std::function<bool(const AppHandle&)> handler) {
  core_->exit_request_handler = std::move(handler);
}
void Application::set_display_lost_handler(std::function<void(const AppHandle&)> handler) {
  core_->display_lost_handler = std::move(handler);
}
void Application::register_plugin(const std::string& area, PluginHandler handler) {
  core_->plugins[area] = std::move(handler);
}

Status Application::create_configured_windows() {
  for (const auto& config : core_->context.windows) {
    if (!config.create) continue;
    auto created = handle().create_window(config);
    if (!created) return fail(created.error());
  }
  return ok_status();
}

int finish_run(int code, bool work_left_running, const std::function<void()>& flush) {
  if (!work_left_running) return code;
  if (flush) flush();
  std::fflush(nullptr);
  std::_Exit(code);
}

int Application::exec() {
  int code = QApplication::exec();
  std::lock_guard lock(core_->post_mutex);
  core_->loop_ended = true;
  return code;
}

}  // namespace nolu::framework
