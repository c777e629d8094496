#include "framework/application.h"

#include <algorithm>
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
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include "build_kind/test_hook.h"
#include "framework/app_core.h"
#include "framework/asset_scheme.h"
#include "framework/bridge.h"
#include "framework/bridge_script.h"
#include "framework/compositor_follow.h"
#include "framework/drawn_shape.h"
#include "framework/heap_trim.h"
#include "framework/json_text.h"
#include "framework/plugins/relaunch_handover.h"
#include "framework/web_window.h"
#include "framework/window_options.h"
#include "lib/core/app_paths.h"
#include "platform/x11/x11_display_loss.h"
#include "platform/x11/x11_window_hints.h"
#include "updater/http_client.h"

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
// the program) run at once; more wait their turn, a page's share of them bounded.
constexpr std::size_t kOutsideWorkers = 4;
constexpr std::size_t kOutsideDocumentLimit = 16;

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
  // libcurl's global set-up must run before any thread does.
  updater::http_global_init();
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

void on_termination_signal(int) {
  char byte = 1;
  (void)!::write(g_signal_pipe[0], &byte, 1);
}

/// Turns SIGTERM and SIGINT into an orderly end on the main thread.
void install_termination_signals(const std::shared_ptr<AppCore>& core) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signal_pipe) != 0) return;
  auto* notifier = new QSocketNotifier(g_signal_pipe[1], QSocketNotifier::Read, qApp);
  std::weak_ptr<AppCore> weak = core;
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [weak] {
    char byte;
    (void)!::read(g_signal_pipe[1], &byte, 1);
    auto core = weak.lock();
    if (core && core->termination_handler)
      core->termination_handler(core->handle());
    else if (core)
      core->request_exit();
    else
      QCoreApplication::exit(0);
  });
  struct sigaction action {};
  action.sa_handler = on_termination_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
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

// ---- AppCore ----

WebWindow* AppCore::find_window(const std::string& label) const {
  auto found = windows.find(label);
  return found == windows.end() ? nullptr : found->second;
}

std::vector<Monitor> AppCore::monitors(bool with_work_areas) const {
  std::vector<Monitor> result;
  QScreen* primary = QGuiApplication::primaryScreen();
  for (QScreen* screen : QGuiApplication::screens()) {
    QRect r = screen->geometry(), w = screen->availableGeometry();
    Monitor monitor;
    monitor.name = screen->name().toStdString();
    monitor.rect = {r.x(), r.y(), r.width(), r.height()};
    monitor.work_area = {w.x(), w.y(), w.width(), w.height()};
    std::optional<double> forced = scale_override ? scale_override->scale_for(monitor.name) : std::nullopt;
    monitor.scale = forced ? *forced : scale_from_dpi(screen->logicalDotsPerInch());
    monitor.primary = screen == primary;
    result.push_back(std::move(monitor));
  }
  if (with_work_areas && work_area_reader) work_area_reader(result);
  return result;
}

WindowEvent AppCore::deliver_window_event(WindowEvent event) {
  if (window_event_handler) {
    try {
      window_event_handler(handle(), event);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "[window-event] handler failed for %s: %s\n", event.label.c_str(), e.what());
    }
  }
  return event;
}

void AppCore::request_exit() {
  if (exit_request_handler) {
    try {
      if (!exit_request_handler(handle())) return;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "[exit-request] handler failed: %s\n", e.what());
    }
  }
  QCoreApplication::exit(0);
}

void AppCore::route_invocation(const Invocation& invocation, const Responder& responder) {
  const std::string& name = invocation.command;
  try {
    if (!is_plugin_command(name)) {
      if (!dispatcher) return responder.reject(command_not_found_error(name));
      dispatcher(invocation, responder);
      return;
    }
    auto key = parse_command_key(name);
    if (!key || !is_known_command_key(context.permissions, name))
      return responder.reject(command_not_found_error(name));
    auto decision = check_command_permission(context.permissions, name, invocation.window_label);
    if (!decision.allowed) return responder.reject(command_not_allowed_error(name, invocation.window_label));
    auto plugin = plugins.find(key->area);
    if (plugin == plugins.end()) return responder.reject(plugin_not_available_error(key->area));
    plugin->second(PluginCall{handle(), invocation, *key, decision.scopes, decision.global_scopes},
                   responder);
  } catch (const std::exception& e) {
    responder.reject("command " + name + " failed: " + e.what());
  }
}

// ---- AppHandle ----

AppHandle::AppHandle(std::shared_ptr<AppCore> core) : core_(std::move(core)) {}

const AppContext& AppHandle::context() const { return core_->context; }
const std::vector<std::string>& AppHandle::args() const { return core_->args; }
ManagedRecords& AppHandle::records() const { return core_->records; }
WorkerPool& AppHandle::pool() const { return *core_->pool; }

bool AppHandle::on_main_thread() const { return std::this_thread::get_id() == core_->main_thread; }

namespace {

void send_to_pages(AppCore& core, const std::vector<QueuedEvent>& batch);

// Under the core's post_mutex: takes the batch out of waiting; false when it was sent already.
bool take_batch_locked(AppCore& core, const std::shared_ptr<EventBatch>& batch) {
  if (batch->sent) return false;
  batch->sent = true;
  if (core.open_events == batch) core.open_events.reset();
  if (core.held_events == batch) core.held_events.reset();
  return true;
}

std::function<void()> batch_sender(const std::shared_ptr<AppCore>& core, std::shared_ptr<EventBatch> batch) {
  return [core, batch = std::move(batch)] {
    {
      std::lock_guard taken(core->post_mutex);
      if (!take_batch_locked(*core, batch)) return;
    }
    send_to_pages(*core, batch->events);
  };
}

void invoke_on_main(QCoreApplication* app, std::function<void()> work) {
  QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

// Under the core's post_mutex. A batch waiting out its hold is sent before
// the work, so that no event is overtaken by work posted after it.
Status post_to_main_locked(AppCore& core, std::function<void()> work) {
  QCoreApplication* app = QCoreApplication::instance();
  if (core.loop_ended || !app) return fail("the event loop has ended");
  if (core.held_events) {
    std::shared_ptr<EventBatch> held = std::move(core.held_events);
    invoke_on_main(app, batch_sender(core.self.lock(), std::move(held)));
    ++core.posted;
  }
  invoke_on_main(app, std::move(work));
  ++core.posted;
  return ok_status();
}

}  // namespace

Status AppHandle::post_to_main(std::function<void()> work) const {
  std::lock_guard lock(core_->post_mutex);
  return post_to_main_locked(*core_, std::move(work));
}

Status AppHandle::run_on_main(std::function<void()> work) const { return post_to_main(std::move(work)); }

bool AppHandle::spawn(std::function<void()> task) const { return core_->pool->spawn(std::move(task)); }

Status AppHandle::spawn_for(const CallingDocument& caller, Workers workers,
                            std::function<void()> task) const {
  WorkerPool& chosen = workers == Workers::outside ? *core_->outside : *core_->pool;
  return chosen.spawn_for(caller, std::move(task));
}

namespace {

void send_to_pages(AppCore& core, const std::vector<QueuedEvent>& batch) {
  const auto listening = [&core](const std::string& label, const std::string& name) {
    return core.listeners.is_listening(label, name);
  };
  for (const WindowEvents& share : events_by_window(batch, listening)) {
    WebWindow* window = core.find_window(share.label);
    if (!window) continue;
    if (share.events.size() == 1) {
      const QueuedEvent& event = *share.events.front();
      emit window->bridge()->eventDelivered(QString::fromStdString(event.name),
                                            QString::fromStdString(event.payload_json));
    } else {
      emit window->bridge()->eventsDelivered(QString::fromStdString(event_batch_json(share.events)));
    }
  }
}

// On the main thread: a batch waiting out its hold goes before an event sent now.
void send_held_events(AppCore& core) {
  std::shared_ptr<EventBatch> held;
  {
    std::lock_guard lock(core.post_mutex);
    if (!core.held_events) return;
    held = core.held_events;
    take_batch_locked(core, held);
  }
  send_to_pages(core, held->events);
}

Status deliver_event(const std::shared_ptr<AppCore>& core, std::vector<std::string> labels,
                     const std::string& event, std::string payload_json) {
  if (labels.empty()) return ok_status();
  QueuedEvent queued{std::move(labels), event, std::move(payload_json)};
  AppHandle app(core);
  if (app.on_main_thread()) {
    send_held_events(*core);
    send_to_pages(*core, {std::move(queued)});
    return ok_status();
  }
  std::lock_guard lock(core->post_mutex);
  const bool burst = note_event_arrival(core->event_burst, std::chrono::steady_clock::now());
  // Joins the waiting batch only when nothing was posted after it, so that
  // no event overtakes work posted before it.
  if (core->open_events && core->posted == core->open_events_posted && !core->loop_ended) {
    core->open_events->events.push_back(std::move(queued));
    return ok_status();
  }
  auto batch = std::make_shared<EventBatch>();
  batch->events.push_back(std::move(queued));
  std::function<void()> send = batch_sender(core, batch);
  // In a burst the batch waits on the main thread for the events of the next
  // few milliseconds; outside one it goes in the main thread's next turn.
  if (burst)
    send = [send = std::move(send)] {
      QTimer::singleShot(kEventBurstPace.hold, Qt::PreciseTimer, QCoreApplication::instance(), send);
    };
  Status posted = post_to_main_locked(*core, std::move(send));
  if (!posted) return posted;
  core->open_events = batch;
  core->open_events_posted = core->posted;
  if (burst) core->held_events = std::move(batch);
  return ok_status();
}

}  // namespace

Status AppHandle::emit_event(const std::string& event, const nlohmann::json& payload) const {
  return emit_event_text(event, json_text(payload));
}

Status AppHandle::emit_event_text(const std::string& event, std::string payload_json) const {
  if (!is_valid_event_name(event)) return fail("invalid event name \"" + event + "\"");
  return deliver_event(core_, core_->listeners.listeners_of(event), event, std::move(payload_json));
}

bool AppHandle::is_listening(const std::string& label, const std::string& event) const {
  return core_->listeners.is_listening(label, event);
}

std::uint64_t AppHandle::listen_native(const std::string& from_window, const std::string& event,
                                       std::function<void(const nlohmann::json&)> handler) const {
  std::lock_guard lock(core_->native_listeners_mutex);
  const std::uint64_t id = core_->next_native_listener++;
  core_->native_listeners.push_back({id, event, from_window, std::move(handler)});
  return id;
}

void AppHandle::unlisten_native(std::uint64_t id) const {
  std::lock_guard lock(core_->native_listeners_mutex);
  std::erase_if(core_->native_listeners, [id](const NativeListener& l) { return l.id == id; });
}

void AppCore::deliver_to_native(const std::string& event, const nlohmann::json& payload) {
  std::vector<std::function<void(const nlohmann::json&)>> handlers;
  {
    std::lock_guard lock(native_listeners_mutex);
    for (const NativeListener& listener : native_listeners)
      if (listener.event == event && listener.from_window == calling_window)
        handlers.push_back(listener.handler);
  }
  // Called without the lock, so a handler may unlisten itself.
  for (const auto& handler : handlers) handler(payload);
}

Status AppHandle::emit_to(const std::string& label, const std::string& event,
                          const nlohmann::json& payload) const {
  return emit_to_text(label, event, json_text(payload));
}

Status AppHandle::emit_to_text(const std::string& label, const std::string& event,
                               std::string payload_json) const {
  if (!is_valid_event_name(event)) return fail("invalid event name \"" + event + "\"");
  if (!core_->listeners.is_listening(label, event)) return ok_status();
  return deliver_event(core_, {label}, event, std::move(payload_json));
}

Status AppHandle::send_channel_message(const ProgressChannel& channel, const nlohmann::json& message) const {
  auto core = core_;
  QString text = json_to_qstring(message);
  auto send = [core, channel, text] {
    if (WebWindow* window = core->find_window(channel.window_label))
      window->bridge()->send_channel_message(channel.document, channel.id, text);
  };
  if (on_main_thread()) {
    send();
    return ok_status();
  }
  return run_on_main(std::move(send));
}

std::shared_ptr<ResourceTable> AppHandle::resources(const std::string& label, std::uint64_t document) const {
  return core_->resources.table(label, document);
}

std::optional<WindowHandle> AppHandle::window(const std::string& label) const {
  auto core = core_;
  auto exists = run_on_main_blocking([core, label] { return core->find_window(label) != nullptr; });
  if (!exists || !exists.value()) return std::nullopt;
  return WindowHandle(core_, label);
}

std::vector<std::string> AppHandle::window_labels() const {
  auto core = core_;
  auto labels = run_on_main_blocking([core] {
    std::vector<std::string> out;
    for (const auto& [label, window] : core->windows) out.push_back(label);
    return out;
  });
  return labels ? labels.value() : std::vector<std::string>{};
}

Result<WindowHandle> AppHandle::create_window(const WindowConfig& config) const {
  auto core = core_;
  auto created = run_on_main_blocking([core, config]() -> Status {
    if (config.label.empty()) return fail("a window needs a label");
    if (core->find_window(config.label))
      return fail("a window with the label \"" + config.label + "\" already exists");
    auto url = app_url_for(config.url);
    if (!url) return fail(url.error());
    if (!core->profile) return fail("the web profile is gone");
    core->windows[config.label] = new WebWindow(core, config);
    return ok_status();
  });
  if (!created) return fail(created.error());
  if (!created.value()) return fail(created.value().error());
  return WindowHandle(core_, config.label);
}

std::vector<Monitor> AppHandle::monitors() const {
  auto core = core_;
  auto result = run_on_main_blocking([core] { return core->monitors(); });
  return result ? result.value() : std::vector<Monitor>{};
}

std::optional<Monitor> AppHandle::primary_monitor() const {
  auto all = monitors();
  if (auto* primary = nolu::framework::primary_monitor(all)) return *primary;
  return std::nullopt;
}

PhysicalPoint AppHandle::cursor_position() const {
  auto result = run_on_main_blocking([] {
    QPoint p = QCursor::pos();
    return PhysicalPoint{p.x(), p.y()};
  });
  return result ? result.value() : PhysicalPoint{};
}

void AppHandle::exit(int code) const {
  (void)run_on_main([code] { QCoreApplication::exit(code); });
}

// ---- Application ----

Application::Application(int& argc, char** argv, AppContext context) : core_(std::make_shared<AppCore>()) {
  core_->self = core_;
  core_->main_thread = std::this_thread::get_id();
  for (int i = 0; i < argc; ++i) core_->args.emplace_back(argv[i]);
  core_->context = std::move(context);
  core_->scale_override = parse_scale_override(test_hook("NOLU_TEST_SCALE"));
  core_->pool = std::make_unique<WorkerPool>(worker_thread_count());
  core_->outside = std::make_unique<WorkerPool>(kOutsideWorkers, kOutsideDocumentLimit, "the transfer queue");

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
