#include "foreign_topmost/foreign_topmost.h"

#include <algorithm>
#include <cstdlib>

namespace nolu {

namespace {

bool qualifies(const platform::DesktopWindow& w, std::uint32_t own_pid) {
  if (!w.viewable || w.click_through) return false;
  if (w.pid == 0 || w.pid == own_pid) return false;
  if (!(w.above || w.override_redirect) || w.shell) return false;
  const std::int64_t width = std::llabs(std::int64_t{w.right} - w.left);
  const std::int64_t height = std::llabs(std::int64_t{w.bottom} - w.top);
  return width >= kForeignTopmostMinSide && width <= kForeignTopmostMaxWidth &&
         height >= kForeignTopmostMinSide && height <= kForeignTopmostMaxHeight;
}

}  // namespace

std::vector<ScreenRect> foreign_topmost_windows(const std::vector<platform::DesktopWindow>& windows,
                                                std::uint64_t pet, std::uint32_t own_pid) {
  // Managed windows count only below the pet; without the pet in the list none does.
  const auto pet_at = std::find_if(windows.begin(), windows.end(), [pet](const platform::DesktopWindow& w) {
    return w.id == pet && !w.override_redirect;
  });
  std::vector<ScreenRect> out;
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    const platform::DesktopWindow& w = *it;
    if (w.id == pet) continue;
    if (!w.override_redirect) {
      if (pet_at == windows.end() || &w >= &*pet_at) continue;
    }
    if (qualifies(w, own_pid)) out.push_back({w.left, w.top, w.right, w.bottom});
  }
  return out;
}

}  // namespace nolu
