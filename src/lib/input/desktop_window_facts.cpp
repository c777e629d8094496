#include "lib/input/desktop_window_facts.h"

namespace nolu {

namespace {

ScreenRect rect_of(const platform::DesktopWindow& w) { return {w.left, w.top, w.right, w.bottom}; }

}  // namespace

DesktopWindowFacts desktop_window_facts(const std::vector<platform::DesktopWindow>& windows,
                                        std::uint64_t pet, std::uint64_t panel) {
  DesktopWindowFacts facts;
  for (const platform::DesktopWindow& w : windows) {
    if (w.menu && w.viewable) facts.popup_menus.push_back(rect_of(w));
    if (w.override_redirect || w.id == 0) continue;
    if (w.id == panel && w.viewable) facts.panel = rect_of(w);
    if (w.id == pet && !w.all_workspaces) facts.pet_off_all_workspaces = true;
  }
  return facts;
}

}  // namespace nolu
