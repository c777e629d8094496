#include "lib/windows/webview_scale.h"

namespace nolu {

Status init_webview_scale(const framework::WindowHandle& window) {
  auto scale = window.scale_factor();
  if (!scale) return fail(scale.error());
  return apply_webview_scale(window, scale.value());
}

Status apply_webview_scale(const framework::WindowHandle& window, double scale) {
  return window.set_webview_scale(scale);
}

}  // namespace nolu
