#include "platform/watched_desktop_source.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace nolu::platform {
namespace {

// A desktop whose answers and changes the test sets; it counts its reads.
struct ScriptedDesktop {
  std::vector<ReservedStrip> strips;
  ForegroundFacts facts;
  std::vector<DesktopChanges> changes;  // answered in turn, then "nothing changed"
  int strip_reads = 0, foreground_reads = 0, other_calls = 0;
};

class ScriptedSource : public DesktopSource {
 public:
  explicit ScriptedSource(ScriptedDesktop& desktop) : d_(desktop) {}
  std::vector<ReservedStrip> reserved_strips() override { return ++d_.strip_reads, d_.strips; }
  ForegroundFacts foreground() override { return ++d_.foreground_reads, d_.facts; }
  std::uint64_t active_window() override { return ++d_.other_calls, d_.facts.window; }
  WindowPresence window_presence(std::uint64_t) override { return ++d_.other_calls, WindowPresence{true, 7}; }
  bool request_activation(std::uint64_t) override { return ++d_.other_calls, true; }
  DesktopChanges take_changes() override {
    if (d_.changes.empty()) return {false, false};
    DesktopChanges next = d_.changes.front();
    d_.changes.erase(d_.changes.begin());
    return next;
  }
  std::uint64_t round_trips() const override { return 0; }

 private:
  ScriptedDesktop& d_;
};

const ReservedStrip kTray{ScreenEdge::bottom, {0, 1048, 1920, 32}};
const ReservedStrip kTallTray{ScreenEdge::bottom, {0, 1016, 1920, 64}};

class WatchedDesktopSource : public testing::Test {
 protected:
  void SetUp() override {
    desktop.strips = {kTray};
    desktop.facts.window = 0x400001;
    desktop.facts.class_name = "Editor";
  }
  ScriptedDesktop desktop;
  std::unique_ptr<DesktopSource> source = watched_desktop_source(std::make_unique<ScriptedSource>(desktop));
};

TEST_F(WatchedDesktopSource, a_quiet_desktop_is_read_once) {
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(source->reserved_strips(), std::vector{kTray});
    EXPECT_EQ(source->foreground().class_name, "Editor");
  }
  EXPECT_EQ(desktop.strip_reads, 1);
  EXPECT_EQ(desktop.foreground_reads, 1);
}

TEST_F(WatchedDesktopSource, each_change_reads_again_only_what_it_touched) {
  (void)source->reserved_strips();
  (void)source->foreground();
  desktop.strips = {kTallTray};
  desktop.changes = {{.strips = true, .foreground = false}};
  EXPECT_EQ(source->reserved_strips(), std::vector{kTallTray});
  EXPECT_EQ(source->foreground().class_name, "Editor");
  EXPECT_EQ(desktop.strip_reads, 2);
  EXPECT_EQ(desktop.foreground_reads, 1);

  desktop.facts.class_name = "Player";
  desktop.changes = {{.strips = false, .foreground = true}};
  EXPECT_EQ(source->reserved_strips(), std::vector{kTallTray});
  EXPECT_EQ(source->foreground().class_name, "Player");
  EXPECT_EQ(desktop.strip_reads, 2);
  EXPECT_EQ(desktop.foreground_reads, 2);
}

TEST_F(WatchedDesktopSource, a_change_heard_by_one_read_is_kept_for_the_other) {
  (void)source->reserved_strips();
  (void)source->foreground();
  desktop.facts.class_name = "Player";
  // The struts' read hears the foreground's change; the foreground's own read hears nothing more.
  desktop.changes = {{.strips = false, .foreground = true}};
  (void)source->reserved_strips();
  EXPECT_EQ(source->foreground().class_name, "Player");
  EXPECT_EQ(source->foreground().class_name, "Player");
  EXPECT_EQ(desktop.foreground_reads, 2);
}

TEST_F(WatchedDesktopSource, a_source_that_watches_nothing_is_read_every_time) {
  struct Unwatched : ScriptedSource {
    using ScriptedSource::ScriptedSource;
    DesktopChanges take_changes() override { return DesktopSource::take_changes(); }
  };
  auto unwatched = watched_desktop_source(std::make_unique<Unwatched>(desktop));
  for (int i = 0; i < 3; ++i) (void)unwatched->reserved_strips(), (void)unwatched->foreground();
  EXPECT_EQ(desktop.strip_reads, 3);
  EXPECT_EQ(desktop.foreground_reads, 3);
}

// A scripted desktop whose reads may hear a change that came in with their replies.
struct ChangingDuringRead : ScriptedSource {
  ChangingDuringRead(ScriptedDesktop& desktop, std::vector<DesktopChanges>& heard_after_read)
      : ScriptedSource(desktop), after_(heard_after_read), d_(desktop) {}
  std::vector<ReservedStrip> reserved_strips() override {
    auto strips = ScriptedSource::reserved_strips();
    d_.changes.insert(d_.changes.end(), after_.begin(), after_.end());
    after_.clear();
    return strips;
  }
  std::vector<DesktopChanges>& after_;
  ScriptedDesktop& d_;
};

TEST_F(WatchedDesktopSource, tells_of_a_change_once_until_it_is_read) {
  int told = 0;
  std::vector<DesktopChanges> after_read;
  auto told_source =
      watched_desktop_source(std::make_unique<ChangingDuringRead>(desktop, after_read), [&] { ++told; });
  (void)told_source->reserved_strips();
  (void)told_source->foreground();
  const int at_start = told;
  EXPECT_EQ(told_source->take_changes().strips, false);
  EXPECT_EQ(told, at_start);  // quiet: nothing told

  // Three announcements before anybody reads: told once, and what is unread says so.
  desktop.changes = {{.strips = true, .foreground = false}, {.strips = false, .foreground = true}, {.strips = true, .foreground = false}};
  for (int i = 0; i < 3; ++i) (void)told_source->take_changes();
  EXPECT_EQ(told, at_start + 1);
  const DesktopChanges unread = told_source->take_changes();
  EXPECT_TRUE(unread.strips);
  EXPECT_TRUE(unread.foreground);

  // A change that came in with the read's replies is told again: no descriptor will.
  after_read = {{.strips = true, .foreground = false}};
  (void)told_source->reserved_strips();
  EXPECT_EQ(told, at_start + 2);
  (void)told_source->foreground();
  (void)told_source->reserved_strips();
  EXPECT_FALSE(told_source->take_changes().strips);
  EXPECT_EQ(told, at_start + 2);
}

TEST_F(WatchedDesktopSource, the_other_questions_are_always_asked) {
  (void)source->foreground();
  EXPECT_EQ(source->active_window(), 0x400001u);
  EXPECT_EQ(source->active_window(), 0x400001u);
  EXPECT_EQ(source->window_presence(0x400001).pid, 7u);
  EXPECT_TRUE(source->request_activation(0x400001));
  EXPECT_EQ(desktop.other_calls, 4);
}

}  // namespace
}  // namespace nolu::platform
