#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QSystemTrayIcon>

#include "framework/app_core.h"
#include "framework/app_handle.h"
#include "framework/web_window.h"
#include "platform/x11/x11_window_hints.h"

namespace nolu::framework {

namespace {

// Qt leaves its menus typed as normal windows.
void type_as_popup_menu(QMenu* menu) {
  QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] {
    menu->winId();
    platform::set_x11_popup_menu_type(menu->windowHandle());
  });
}

void add_items(QMenu* menu, const MenuSpec& items) {
  type_as_popup_menu(menu);
  for (const auto& item : items) {
    switch (item.kind) {
      case MenuItem::Kind::Separator:
        menu->addSeparator();
        break;
      case MenuItem::Kind::Submenu: {
        QMenu* sub = menu->addMenu(QString::fromStdString(item.text));
        sub->menuAction()->setEnabled(item.enabled);
        add_items(sub, item.items);
        break;
      }
      case MenuItem::Kind::Plain:
      case MenuItem::Kind::Check: {
        QAction* action = menu->addAction(QString::fromStdString(item.text));
        action->setData(QString::fromStdString(item.id));
        action->setEnabled(item.enabled);
        if (item.kind == MenuItem::Kind::Check) {
          action->setCheckable(true);
          action->setChecked(item.checked);
        }
        break;
      }
    }
  }
}

/// A menu whose choices (submenus included) go to the application's menu-event listener.
QMenu* build_listened_menu(const std::shared_ptr<AppCore>& core, const MenuSpec& spec) {
  auto* menu = new QMenu;
  add_items(menu, spec);
  std::weak_ptr<AppCore> weak = core;
  QObject::connect(menu, &QMenu::triggered, menu, [weak](QAction* action) {
    auto core = weak.lock();
    if (!core || !core->menu_listener) return;
    std::string id = action->data().toString().toStdString();
    if (!id.empty()) core->menu_listener(core->handle(), id);
  });
  return menu;
}

}  // namespace

Status AppHandle::create_tray_icon(const TrayIconSpec& spec) const {
  auto core = core_;
  auto result = run_on_main_blocking([core, spec]() -> Status {
    if (core->trays.count(spec.id)) return fail("tray icon " + spec.id + " already exists");
    QIcon icon = icon_from_rgba(spec.icon);
    if (icon.isNull()) return fail("tray icon " + spec.id + ": the image is empty or malformed");
    TrayEntry entry;
    entry.menu = build_listened_menu(core, spec.menu);
    entry.icon = new QSystemTrayIcon(icon);
    entry.icon->setToolTip(QString::fromStdString(spec.tooltip));
    entry.icon->setContextMenu(entry.menu);
    if (spec.menu_on_left_click) {
      std::string id = spec.id;
      QObject::connect(entry.icon, &QSystemTrayIcon::activated, entry.icon, [core, id](auto reason) {
        if (reason != QSystemTrayIcon::Trigger) return;
        auto found = core->trays.find(id);
        if (found != core->trays.end() && found->second.menu) found->second.menu->popup(QCursor::pos());
      });
    }
    // A desktop without a tray host is not an error: the icon waits for one.
    entry.icon->show();
    core->trays[spec.id] = entry;
    return ok_status();
  });
  if (!result) return fail(result.error());
  return result.value();
}

bool AppHandle::has_tray_icon(const std::string& id) const {
  auto core = core_;
  auto result = run_on_main_blocking([core, id] { return core->trays.count(id) > 0; });
  return result && result.value();
}

Status AppHandle::set_tray_menu(const std::string& id, const MenuSpec& menu) const {
  auto core = core_;
  auto result = run_on_main_blocking([core, id, menu]() -> Status {
    auto found = core->trays.find(id);
    if (found == core->trays.end()) return fail("tray icon " + id + " not found");
    QMenu* old = found->second.menu;
    found->second.menu = build_listened_menu(core, menu);
    found->second.icon->setContextMenu(found->second.menu);
    if (old) old->deleteLater();
    return ok_status();
  });
  if (!result) return fail(result.error());
  return result.value();
}

Status AppHandle::set_tray_tooltip(const std::string& id, const std::string& tooltip) const {
  auto core = core_;
  auto result = run_on_main_blocking([core, id, tooltip]() -> Status {
    auto found = core->trays.find(id);
    if (found == core->trays.end()) return fail("tray icon " + id + " not found");
    found->second.icon->setToolTip(QString::fromStdString(tooltip));
    return ok_status();
  });
  if (!result) return fail(result.error());
  return result.value();
}

namespace {

// The choosable actions of a rendered menu, in the order its `MenuSpec` lists the items.
void collect_choosable(const QMenu* menu, std::vector<const QAction*>& out) {
  for (const QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    if (const QMenu* sub = action->menu())
      collect_choosable(sub, out);
    else
      out.push_back(action);
  }
}

PhysicalRect rect_of(const QWidget* widget) {
  const QRect r = widget->geometry();
  return {r.x(), r.y(), r.width(), r.height()};
}

}  // namespace

Result<std::optional<std::size_t>> AppHandle::popup_menu(
    const MenuSpec& spec, const std::function<Result<PhysicalPoint>(std::size_t)>& place) const {
  if (!on_main_thread()) return fail("popup menus are shown from the main thread");
  if (core_->active_popup) return fail("a popup menu is already shown");
  QMenu menu;
  add_items(&menu, spec);
  std::vector<const QAction*> choosable;
  collect_choosable(&menu, choosable);
  auto at = place(choosable.size());
  if (!at) return fail(at.error());
  core_->active_popup = &menu;
  const QAction* chosen = menu.exec(QPoint(at.value().x, at.value().y));
  core_->active_popup = nullptr;
  if (!chosen) return std::optional<std::size_t>();
  for (std::size_t i = 0; i < choosable.size(); ++i) {
    if (choosable[i] == chosen) return std::optional<std::size_t>(i);
  }
  return std::optional<std::size_t>();
}

std::optional<OpenPopupMenu> AppHandle::open_popup_menu() const {
  QMenu* top = core_->active_popup;
  if (!top || !top->isVisible()) return std::nullopt;
  OpenPopupMenu open;
  open.native_id = static_cast<unsigned long>(top->winId());
  for (const QMenu* menu = top; menu && menu->isVisible();) {
    open.areas.push_back(rect_of(menu));
    const QAction* active = menu->activeAction();
    menu = active ? active->menu() : nullptr;
  }
  return open;
}

bool AppHandle::cancel_popup_menu() const {
  QMenu* top = core_->active_popup;
  if (!top || !top->isVisible()) return false;
  top->close();
  return true;
}

bool AppHandle::send_escape_to_popup_menu() const {
  QMenu* top = core_->active_popup;
  if (!top) return false;
  QWidget* target = QApplication::activePopupWidget();
  if (!target) target = top;
  QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  return true;
}

}  // namespace nolu::framework
