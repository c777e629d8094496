#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "base/result.h"

struct xcb_connection_t;

namespace nolu::platform {

/// Whether a compositing manager runs on a screen (someone owns its
/// _NET_WM_CM_S<n> selection), kept current from the server's selection
/// events instead of asking per use. The events arrive on the connection's
/// own event loop, which hands them to `handle`.
class X11CompositorWatch {
 public:
  /// Reads the owner once and asks for its changes; fails without XFIXES.
  static Result<std::shared_ptr<X11CompositorWatch>> open(xcb_connection_t* connection, int screen);
  /// The same for another selection on that screen's root.
  static Result<std::shared_ptr<X11CompositorWatch>> open_selection(xcb_connection_t* connection, int screen,
                                                                    const std::string& name);

  bool present() const { return present_.load(); }

  /// True when the event (an xcb_generic_event_t) changed `present`.
  bool handle(const void* event);

  std::uint32_t selection() const { return selection_; }

  X11CompositorWatch(std::uint32_t selection, std::uint8_t first_event, bool present)
      : selection_(selection), first_event_(first_event), present_(present) {}

 private:
  std::uint32_t selection_;
  std::uint8_t first_event_;
  std::atomic<bool> present_;
};

}  // namespace nolu::platform
