#include <memory>
#include <mutex>
#include <optional>

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

#include "base/app_paths.h"
#include "framework/plugins/deep_link_desktop.h"
#include "framework/plugins/plugin_rules.h"
#include "framework/plugins/plugins.h"

namespace nolu::framework {

namespace {

/// The deep links this process was started with.
struct DeepLinkState {
  std::mutex mutex;
  std::optional<std::vector<std::string>> current;
};

constexpr int kXdgMimeTimeoutMs = 5000;

/// Runs the desktop's MIME tool; its standard output goes to `output` when asked for.
Status run_xdg_mime(const QString& program, const QStringList& args, QByteArray* output) {
  QProcess process;
  process.setProgram(program);
  process.setArguments(args);
  process.start(QIODevice::ReadOnly);
  if (!process.waitForStarted(kXdgMimeTimeoutMs))
    return fail("xdg-mime did not start: " + process.errorString().toStdString());
  if (!process.waitForFinished(kXdgMimeTimeoutMs)) {
    process.kill();
    process.waitForFinished(1000);
    return fail("xdg-mime timed out");
  }
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    return fail("xdg-mime failed: " + process.readAllStandardError().trimmed().toStdString());
  if (output) *output = process.readAllStandardOutput();
  return ok_status();
}

}  // namespace

void install_deep_link(Application& app) {
  AppHandle handle = app.handle();
  auto state = std::make_shared<DeepLinkState>();
  auto urls = deep_link_urls(handle.args(), deep_link_schemes(handle.context().plugins));
  if (!urls.empty()) state->current = urls;
  handle.manage(state);
  app.register_plugin("deep-link", [](const PluginCall& call, const Responder& responder) {
    if (call.key.command != "get_current")
      return responder.reject(command_not_found_error(call.invocation.command));
    auto state = call.app.state<DeepLinkState>();
    std::lock_guard lock(state->mutex);
    responder.resolve(state->current ? nlohmann::json(*state->current) : nlohmann::json());
  });
}

void deliver_deep_links(const AppHandle& app, const std::vector<std::string>& args) {
  auto urls = deep_link_urls(args, deep_link_schemes(app.context().plugins));
  if (urls.empty()) return;
  if (auto state = app.state<DeepLinkState>()) {
    std::lock_guard lock(state->mutex);
    state->current = urls;
  }
  (void)app.emit_event("deep-link://new-url", urls);
}

Status register_deep_link_schemes(const AppHandle& app) {
  const auto& context = app.context();
  DeepLinkDesktopSetup setup;
  setup.schemes = deep_link_schemes(context.plugins);
  if (setup.schemes.empty()) return ok_status();
  AppFolders folders = resolve_app_folders(process_environment());
  setup.data_home = folders.local_app_data;
  setup.config_home = folders.roaming_app_data;
  setup.identifier = context.identifier;
  setup.name = context.product_name;
  setup.executable = QCoreApplication::applicationFilePath().toStdString();
  if (setup.executable.empty()) return fail("the program's own path is unknown");

  QString xdg_mime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  MimeDefaultTool tool = [xdg_mime](const std::string& type,
                                    const std::string& desktop_id) -> std::optional<Status> {
    if (xdg_mime.isEmpty()) return std::nullopt;
    QByteArray current;
    Status queried = run_xdg_mime(xdg_mime, {"query", "default", QString::fromStdString(type)}, &current);
    if (queried && current.trimmed().toStdString() == desktop_id) return ok_status();
    return run_xdg_mime(
        xdg_mime, {"default", QString::fromStdString(desktop_id), QString::fromStdString(type)}, nullptr);
  };
  return register_deep_link_desktop_files(setup, tool);
}

}  // namespace nolu::framework
