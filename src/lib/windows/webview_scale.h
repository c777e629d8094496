#pragma once

#include "base/result.h"
#include "framework/window_handle.h"

// Every web view renders at its window's own scale factor, set explicitly
// (the page's zoom) rather than following the monitor by itself.
namespace nolu {

/// Applies the window's current scale factor; the error when it cannot be read or applied.
Status init_webview_scale(const framework::WindowHandle& window);
/// Applies `scale`; the error when the window is gone or the scale is refused.
Status apply_webview_scale(const framework::WindowHandle& window, double scale);

}  // namespace nolu
