#pragma once

#include <optional>
#include <string>

#include "platform/active_window_source.h"

namespace nolu::platform {

/// A scripted active window for tests. Its descriptor turns readable when a
/// change is announced, as the window manager's announcement would make it.
class FakeActiveWindowSource : public ActiveWindowSource {
 public:
  FakeActiveWindowSource();
  ~FakeActiveWindowSource() override;
  FakeActiveWindowSource(const FakeActiveWindowSource&) = delete;
  FakeActiveWindowSource& operator=(const FakeActiveWindowSource&) = delete;

  /// Makes `window` the active one; `announce` false: nobody says so.
  void activate(ActiveWindow window, bool announce = true);
  /// From now on take_notices fails with this text, as a lost connection does.
  void lose_connection(std::string error);

  ActiveWindow active_window() override;
  int notice_descriptor() const override { return descriptor_; }
  Result<bool> take_notices() override;

  int reads() const { return reads_; }

 private:
  int descriptor_ = -1;
  ActiveWindow current_;
  std::optional<std::string> lost_;
  int reads_ = 0;
};

}  // namespace nolu::platform
