#include "platform/watched_desktop_source.h"

#include <mutex>
#include <optional>
#include <utility>

namespace nolu::platform {

namespace {

class WatchedDesktopSource : public DesktopSource {
 public:
  WatchedDesktopSource(std::unique_ptr<DesktopSource> inner, DesktopChangeNotice notice)
      : inner_(std::move(inner)), notice_(std::move(notice)) {}

  DesktopChanges take_changes() override {
    std::lock_guard lock(mutex_);
    note_changes();
    return {strips_changed_, foreground_changed_};
  }
  int notice_descriptor() const override { return inner_->notice_descriptor(); }

  std::vector<ReservedStrip> reserved_strips() override {
    std::lock_guard lock(mutex_);
    note_changes();
    // The mark goes before the read: a change seen while reading is read again next time.
    if (strips_changed_ || !strips_) {
      strips_changed_ = false;
      told_ = false;
      strips_ = inner_->reserved_strips();
      // What came in with the replies waits in `inner`: its descriptor will not tell of it.
      note_changes();
    }
    return *strips_;
  }

  ForegroundFacts foreground() override {
    std::lock_guard lock(mutex_);
    note_changes();
    if (foreground_changed_ || !foreground_) {
      foreground_changed_ = false;
      told_ = false;
      foreground_ = inner_->foreground();
      note_changes();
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
    if ((changes.strips || changes.foreground) && !told_ && notice_) {
      told_ = true;
      notice_();
    }
  }

  std::unique_ptr<DesktopSource> inner_;
  DesktopChangeNotice notice_;
  std::mutex mutex_;
  std::optional<std::vector<ReservedStrip>> strips_;
  std::optional<ForegroundFacts> foreground_;
  bool strips_changed_ = true;
  bool foreground_changed_ = true;
  bool told_ = false;  // `notice_` heard of a change not read since
};

}  // namespace

std::unique_ptr<DesktopSource> watched_desktop_source(std::unique_ptr<DesktopSource> inner,
                                                      DesktopChangeNotice notice) {
  return std::make_unique<WatchedDesktopSource>(std::move(inner), std::move(notice));
}

}  // namespace nolu::platform
