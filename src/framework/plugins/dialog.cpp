#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QWebEngineView>

#include "framework/app_core.h"
#include "framework/plugins/plugins.h"
#include "framework/web_window.h"

namespace nolu::framework {

namespace {

struct OpenOptions {
  bool directory = false;
  bool multiple = false;
  QString default_path;
  QString title;
};

Result<OpenOptions> read_open_options(const nlohmann::json& args) {
  OpenOptions options;
  auto found = args.find("options");
  if (found == args.end() || found->is_null()) return options;
  if (!found->is_object()) return fail("argument `options` must be an object");
  const nlohmann::json& given = *found;
  auto flag = [&](const char* key, bool& out) -> Status {
    auto value = given.find(key);
    if (value == given.end() || value->is_null()) return ok_status();
    if (!value->is_boolean()) return fail(std::string("option `") + key + "` must be true or false");
    out = value->get<bool>();
    return ok_status();
  };
  auto text = [&](const char* key, QString& out) -> Status {
    auto value = given.find(key);
    if (value == given.end() || value->is_null()) return ok_status();
    if (!value->is_string()) return fail(std::string("option `") + key + "` must be a string");
    out = QString::fromStdString(value->get<std::string>());
    return ok_status();
  };
  for (Status status : {flag("directory", options.directory), flag("multiple", options.multiple),
                        text("defaultPath", options.default_path), text("title", options.title)}) {
    if (!status) return fail(status.error());
  }
  return options;
}

nlohmann::json chosen(const QStringList& files, bool multiple) {
  if (files.isEmpty()) return nullptr;
  if (!multiple) return files.first().toStdString();
  nlohmann::json list = nlohmann::json::array();
  for (const QString& file : files) list.push_back(file.toStdString());
  return list;
}

// The picker runs without a nested event loop: the page's other calls go on
// while it is open, and its answer comes when the user is done.
void open_picker(const PluginCall& call, const Responder& responder) {
  auto options = read_open_options(call.invocation.args);
  if (!options) return responder.reject(options.error());
  auto core = call.app.core();
  WebWindow* window = core->find_window(call.invocation.window_label);
  auto* dialog = new QFileDialog(window ? window->view() : nullptr, options.value().title);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  if (options.value().directory) {
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
  } else {
    dialog->setFileMode(options.value().multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  }
  if (!options.value().default_path.isEmpty()) {
    QFileInfo start(options.value().default_path);
    // A folder that does not exist yet opens at its nearest existing parent.
    while (!start.exists() && start.absolutePath() != start.absoluteFilePath())
      start = QFileInfo(start.absolutePath());
    dialog->setDirectory(start.absoluteFilePath());
  }
  const bool multiple = options.value().multiple && !options.value().directory;
  QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, responder, multiple](int result) {
    responder.resolve(result == QDialog::Accepted ? chosen(dialog->selectedFiles(), multiple) : nullptr);
  });
  dialog->open();
}

}  // namespace

void install_dialog(Application& app) {
  app.register_plugin("dialog", [](const PluginCall& call, const Responder& responder) {
    if (call.key.command == "open") return open_picker(call, responder);
    responder.reject(command_not_found_error(call.invocation.command));
  });
}

}  // namespace nolu::framework
