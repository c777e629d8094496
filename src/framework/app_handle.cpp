#include "framework/app_handle.h"

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QCursor>

#include "framework/app_core.h"
#include "framework/bridge.h"
#include "framework/json_text.h"
#include "framework/web_window.h"
#include "framework/window_options.h"

namespace nolu::framework {

AppHandle::AppHandle(std::shared_ptr<AppCore> core) : core_(std::move(core)) {}

const AppContext& AppHandle::context() const { return core_->context; }
const std::vector<std::string>& AppHandle::args() const { return core_->args; }
ManagedRecords& AppHandle::records() const { return core_->records; }
WorkerPool& AppHandle::pool() const { return *core_->pool; }

bool AppHandle::on_main_thread() const { return std::this_thread::get_id() == core_->main_thread; }

Status AppHandle::run_on_main(std::function<void()> work) const { return post_to_main(std::move(work)); }

bool AppHandle::spawn(std::function<void()> task) const { return core_->pool->spawn(std::move(task)); }

Status AppHandle::spawn_for(const CallingDocument& caller, Workers workers,
                            std::function<void()> task) const {
  WorkerPool& chosen = workers == Workers::outside ? *core_->outside : *core_->pool;
  return chosen.spawn_for(caller, std::move(task));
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

void AppHandle::drop_all_resources() const { core_->resources.clear(); }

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

}  // namespace nolu::framework
