#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/system_cursors.h"

namespace nolu::platform {

/// Records what the override does to the desktop's cursors: what they show
/// now (none: the theme's own) and every call in order.
class FakeSystemCursors : public SystemCursors {
 public:
  bool replace(CursorLook shape) override;
  void reassert(CursorLook shape) override;
  void restore() override;

  /// What every program's cursors show now; none while they are the theme's.
  std::optional<CursorLook> showing() const;
  /// The calls so far: "replace hand", "reassert arrow", "restore".
  std::vector<std::string> calls() const;
  void clear_calls();

  /// A replacement that cannot make its cursor fails (nothing changes).
  std::atomic<bool> fail_replace{false};
  /// Each replacement takes this long, to widen races in tests.
  std::chrono::microseconds replace_takes{0};

 private:
  mutable std::mutex mutex_;
  std::optional<CursorLook> showing_;
  std::vector<std::string> calls_;
};

}  // namespace nolu::platform
