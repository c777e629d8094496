#include "lib/windows/main_window_tracker_qt.h"

#include <optional>
#include <string>

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "lib/windows/window_labels.h"

namespace nolu {

namespace {

std::optional<WindowSnapshot::PetWindow> read_pet_window(const framework::WindowHandle& main,
                                                         std::uint64_t native_id) {
  auto outer_at = main.outer_position();
  auto outer_size = main.outer_size();
  auto inner_at = main.inner_position();
  auto scale = main.scale_factor();
  if (!outer_at || !outer_size || !inner_at || !scale) return std::nullopt;
  WindowSnapshot::PetWindow pet;
  pet.native_id = native_id;
  pet.outer =
      ScreenRect{outer_at.value().x, outer_at.value().y, outer_at.value().x + outer_size.value().width,
                 outer_at.value().y + outer_size.value().height};
  pet.inner_x = inner_at.value().x;
  pet.inner_y = inner_at.value().y;
  pet.scale = scale.value();
  return pet;
}

}  // namespace

Status track_main_window(const framework::AppHandle& app, std::shared_ptr<WindowSnapshotCell> cell) {
  auto main = app.window(std::string(kMainWindow));
  if (!main) return fail("window main not found");
  auto id = main->native_window_id();
  if (!id) return fail(id.error());
  const std::uint64_t native_id = id.value();

  QWindow* qwindow = nullptr;
  for (QWindow* candidate : QGuiApplication::allWindows()) {
    if (candidate->handle() != nullptr && candidate->winId() == native_id) qwindow = candidate;
  }
  if (qwindow == nullptr) return fail("window main has no native window");

  auto refresh = [app, cell, native_id] {
    auto window = app.window(std::string(kMainWindow));
    std::optional<WindowSnapshot::PetWindow> pet;
    if (window) pet = read_pet_window(*window, native_id);
    cell->update([&](WindowSnapshot& snapshot) { snapshot.main = pet; });
  };
  refresh();
  for (auto signal :
       {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
    QObject::connect(qwindow, signal, qwindow, refresh);
  QObject::connect(qwindow, &QWindow::screenChanged, qwindow, refresh);
  QObject::connect(qwindow, &QObject::destroyed, QCoreApplication::instance(),
                   [cell] { cell->update([](WindowSnapshot& snapshot) { snapshot.main.reset(); }); });
  return ok_status();
}

}  // namespace nolu
