#include "platform/watched_desktop_source.h"

#include <mutex>
#include <optional>
#include <utility>

namespace nolu::platform {

namespace {

class WatchedDesktopSource : public DesktopSource {
 public:
  explicit WatchedDesktopSource(std::unique_ptr<DesktopSource> inner) : inner_(std::move(inner)) {}

  std::vector<ReservedStrip> reserved_strips() override {
    std::lock_guard lock(mutex_);
    note_changes();
    // The mark goes before the read: a change seen while reading is read again next time.
    if (strips_changed_ || !strips_) {
      strips_changed_ = false;
      strips_ = inner_->reserved_strips();
    }
    return *strips_;
  }

  ForegroundFacts foreground() override {
    std::lock_guard lock(mutex_);
    note_changes();
    if (foreground_changed_ || !foreground_) {
      foreground_changed_ = false;
      foreground_ = inner_->foreground();
    }
    return *foreground_;
  }

  std::uint64_t active_window() override {
    std::lock_guard lock(mutex_);
    return inner_->active_window();
  }
  WindowPresence window_presence(std::uint64_t window) override {
    std::lock_guard lock(mutex_);
    return inner_->window_presence(window);
  }
  bool request_activation(std::uint64_t window) override {
    std::lock_guard lock(mutex_);
    return inner_->request_activation(window);
  }
  std::uint64_t round_trips() const override { return inner_->round_trips(); }

 private:
  void note_changes() {
    const DesktopChanges changes = inner_->take_changes();
    strips_changed_ = strips_changed_ || changes.strips;
    foreground_changed_ = foreground_changed_ || changes.foreground;
  }

  std::unique_ptr<DesktopSource> inner_;
  std::mutex mutex_;
  std::optional<std::vector<ReservedStrip>> strips_;
  std::optional<ForegroundFacts> foreground_;
  bool strips_changed_ = true;
  bool foreground_changed_ = true;
};

}  // namespace

std::unique_ptr<DesktopSource> watched_desktop_source(std::unique_ptr<DesktopSource> inner) {
  return std::make_unique<WatchedDesktopSource>(std::move(inner));
}

}  // namespace nolu::platform
