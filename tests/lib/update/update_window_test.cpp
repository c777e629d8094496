// The forced update notice on a scripted desk and a fake clock: what a show
// does and in which order, its failures, the stored detail, and when a page's
// request is shown at once or held back around game mode.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "lib/update/deferred_update.h"
#include "lib/update/update_window.h"
#include "lib/windows/aux_windows.h"
#include "lib/windows/fake_desk.h"

namespace nolu {
namespace {

using std::chrono::seconds;
using testing_support::FakeDesk;
using Clock = std::chrono::steady_clock;

/// The fake desk with events and log lines written into the same timeline as the window calls.
class TimelineDesk : public FakeDesk {
 public:
  TimelineDesk() : FakeDesk(FakeDesk::with_pet_window()) {
    add_window("panel", {100, 100, 1100, 760}, true);
    add_window("login", {80, 80, 960, 720}, true);
  }
  Status emit_event(const std::string& event, const nlohmann::ordered_json& payload) override {
    calls.push_back("emit " + event);
    if (event == failing_event) return fail("emit refused");
    return FakeDesk::emit_event(event, payload);
  }
  void write_log(LogLevel level, const std::string& target, const std::string& message) override {
    calls.push_back("log " + target + " " + message);
    FakeDesk::write_log(level, target, message);
  }
  std::string failing_event;
};

struct Flow {
  TimelineDesk desk;
  Clock::time_point clock{seconds(1000)};
  UpdateFlowServices services{[this] { return clock; },
                              [this] { desk.calls.push_back("refresh_tray_icon"); }};
  UpdateFlowRecords records{std::make_shared<ForceUpdateLock>(), std::make_shared<AppUpdateDetailState>(),
                            std::make_shared<DeferredAppUpdateState>(),
                            std::make_shared<MaintenanceActiveState>(),
                            std::make_shared<MainPassthroughState>()};

  Status show(const AppUpdateAvailableDetail& detail) {
    return show_update_window(desk, services, records, detail);
  }
  Result<bool> open(const AppUpdateAvailableDetail& detail) {
    return open_update_window(desk, services, records, detail);
  }
  bool locked() const { return records.lock->locked.load(); }
  std::optional<AppUpdateAvailableDetail> stored() const { return records.detail->detail; }
  std::optional<AppUpdateAvailableDetail> pending() const { return records.deferred->pending; }
};

AppUpdateAvailableDetail detail_of(std::string version) {
  return {"1.0.4", std::move(version), "修复若干问题", std::nullopt, std::nullopt, std::nullopt};
}

std::vector<std::string> without_geometry(const std::vector<std::string>& calls) {
  // Placement and sizing are the window layer's; the flow's own steps are what is checked here.
  std::vector<std::string> kept;
  for (const std::string& call : calls) {
    if (call.rfind("update.set_position", 0) == 0 || call.rfind("update.set_size", 0) == 0 ||
        call.rfind("update.init_webview_scale", 0) == 0 || call.rfind("main.", 0) == 0)
      continue;
    kept.push_back(call);
  }
  return kept;
}

TEST(ShowUpdateWindow, StoresShowsLocksAndAnnouncesInThatOrder) {
  Flow flow;
  {
    std::lock_guard guard(flow.records.passthrough->mutex);
    flow.records.passthrough->dock_menu_open = true;
    flow.records.passthrough->last_applied_ignore = LastAppliedIgnore::not_ignoring;
  }
  ASSERT_TRUE(flow.show(detail_of("1.0.5")));

  EXPECT_EQ(without_geometry(flow.desk.calls),
            (std::vector<std::string>{
                "log app [UPDATE] event=detail_stored version=1.0.5",
                "update.set_shadow false",
                "update.set_always_on_top false",
                "update.unminimize",
                "update.show",
                "update.set_focus_for_user",
                "emit update-modal-open",
                "resume_hotkeys",
                "panel.set_always_on_top false",
                "panel.hide",
                "apply_main_passthrough",  // the panel's close re-applies it
                "apply_main_passthrough",  // and so does the lock
                "login.set_always_on_top false",
                "login.hide",
                "refresh_tray_icon",
                "emit plim-force-update-lock",
                "emit plim-app-update-available",
                "log app [UPDATE] event=window_shown version=1.0.5",
            }));
  EXPECT_TRUE(flow.locked());
  EXPECT_EQ(flow.stored(), detail_of("1.0.5"));
  EXPECT_TRUE(flow.desk.windows.at("update").visible);
  EXPECT_EQ(flow.desk.windows.at("update").config.title, "强制更新");
  EXPECT_FALSE(flow.desk.windows.at("panel").visible);
  EXPECT_FALSE(flow.desk.windows.at("login").visible);
  const MainPassthroughFields fields = read_passthrough_fields(*flow.records.passthrough);
  EXPECT_FALSE(fields.dock_menu_open);
  EXPECT_EQ(fields.last_applied_ignore, LastAppliedIgnore::unknown);
  EXPECT_EQ(flow.desk.events[1].second, true);
  EXPECT_EQ(
      flow.desk.events[2].second,
      nlohmann::json::parse(R"({"currentVersion":"1.0.4","newVersion":"1.0.5","notes":"修复若干问题"})"));
}

TEST(ShowUpdateWindow, DoesNothingWhileTheMaintenanceNoticeIsShown) {
  Flow flow;
  flow.records.maintenance->active = true;
  flow.records.detail->detail = detail_of("1.0.1");

  ASSERT_TRUE(flow.show(detail_of("1.0.5")));
  EXPECT_TRUE(flow.desk.calls.empty());
  EXPECT_TRUE(flow.desk.events.empty());
  EXPECT_FALSE(flow.locked());
  EXPECT_EQ(flow.stored(), detail_of("1.0.1"));
}

TEST(ShowUpdateWindow, AFailedShowKeepsTheDetailButNeitherLocksNorAnnounces) {
  Flow flow;
  flow.desk.add_window("update", {0, 0, 580, 600});
  flow.desk.failures["update.show"] = "window gone";

  Status shown = flow.show(detail_of("1.0.5"));
  ASSERT_FALSE(shown);
  EXPECT_EQ(shown.error(), "window gone");
  EXPECT_EQ(flow.stored(), detail_of("1.0.5"));
  EXPECT_FALSE(flow.locked());
  EXPECT_TRUE(flow.desk.events.empty());
  EXPECT_TRUE(flow.desk.windows.at("panel").visible);
  EXPECT_TRUE(flow.desk.windows.at("login").visible);
}

TEST(ShowUpdateWindow, AWindowThatCannotBeBuiltChangesNothing) {
  Flow flow;
  flow.desk.failures["update.create"] = "no display";

  Status shown = flow.show(detail_of("1.0.5"));
  ASSERT_FALSE(shown);
  EXPECT_EQ(shown.error(), "no display");
  EXPECT_FALSE(flow.stored());
  EXPECT_FALSE(flow.locked());
}

TEST(ShowUpdateWindow, WithoutTheLockRecordItShowsUnlockedAndSaysSo) {
  Flow flow;
  flow.records.lock = nullptr;

  ASSERT_TRUE(flow.show(detail_of("1.0.5")));
  EXPECT_EQ(flow.desk.problems, std::vector<std::string>{kForceUpdateLockMissing});
  EXPECT_EQ(flow.desk.event_names(),
            (std::vector<std::string>{"update-modal-open", "plim-app-update-available"}));
  EXPECT_TRUE(flow.desk.windows.at("panel").visible);
}

TEST(ShowUpdateWindow, AFailedAnnouncementIsLoggedAndTheShowStillSucceeds) {
  Flow flow;
  flow.desk.failing_event = kAppUpdateAvailableEvent;

  ASSERT_TRUE(flow.show(detail_of("1.0.5")));
  EXPECT_TRUE(flow.desk.called("log app [UPDATE] event=detail_emit_failed error=emit refused"));
  EXPECT_TRUE(flow.locked());
}

TEST(ShowUpdateWindow, ASecondShowReplacesTheDetailAndAnnouncesAgain) {
  Flow flow;
  ASSERT_TRUE(flow.show(detail_of("1.0.5")));
  flow.desk.events.clear();
  ASSERT_TRUE(flow.show(detail_of("1.0.6")));

  EXPECT_EQ(flow.stored(), detail_of("1.0.6"));
  EXPECT_EQ(flow.desk.event_names(), (std::vector<std::string>{"update-modal-open", "plim-force-update-lock",
                                                               "plim-app-update-available"}));
  EXPECT_TRUE(flow.locked());
}

TEST(UpdateWindowCommands, TheDetailIsReadBackUntilTheNextShowAndClosingKeepsTheLock) {
  Flow flow;
  EXPECT_EQ(get_app_update_detail(*flow.records.detail), nullptr);
  ASSERT_TRUE(flow.show(detail_of("1.0.5")));
  const auto first = get_app_update_detail(*flow.records.detail);
  EXPECT_EQ(first.dump(), R"({"currentVersion":"1.0.4","newVersion":"1.0.5","notes":"修复若干问题"})");
  EXPECT_EQ(get_app_update_detail(*flow.records.detail), first);

  ASSERT_TRUE(close_aux_window(flow.desk, "update"));
  EXPECT_FALSE(flow.desk.windows.at("update").visible);
  EXPECT_TRUE(flow.locked());
  EXPECT_EQ(get_app_update_detail(*flow.records.detail), first);
}

struct DetailJsonCase {
  const char* name;
  AppUpdateAvailableDetail detail;
  const char* json;
};

TEST(AppUpdateDetailJson, WritesMembersInOrderAndLeavesAbsentOnesOut) {
  using Notes = std::map<std::string, std::string>;
  const std::vector<DetailJsonCase> cases = {
      {"required only", detail_of("2"),
       R"({"currentVersion":"1.0.4","newVersion":"2","notes":"修复若干问题"})"},
      {"empty notes map",
       {"1", "2", "n", Notes{}, std::nullopt, std::nullopt},
       R"({"currentVersion":"1","newVersion":"2","notes":"n","notesByLocale":{}})"},
      {"locales sorted",
       {"1", "2", "n", Notes{{"zh", "中"}, {"en", "E"}, {"de", "D"}}, std::nullopt, std::nullopt},
       R"({"currentVersion":"1","newVersion":"2","notes":"n","notesByLocale":{"de":"D","en":"E","zh":"中"}})"},
      {"manual false kept",
       {"1", "2", "n", std::nullopt, "https://x/s.exe", false},
       R"({"currentVersion":"1","newVersion":"2","notes":"n","installerUrl":"https://x/s.exe","requiresManualDownload":false})"},
  };
  for (const DetailJsonCase& c : cases) EXPECT_EQ(app_update_detail_json(c.detail).dump(), c.json) << c.name;
}

// ---- the page's request and game mode, on the fake clock ----

TEST(OpenUpdateWindow, ShowsAtOnceWhenNothingHoldsItBack) {
  Flow flow;
  auto shown = flow.open(detail_of("1.0.5"));
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown.value());
  EXPECT_TRUE(flow.locked());
}

TEST(OpenUpdateWindow, MaintenanceRefusesWithoutTouchingTheHeldBackDetail) {
  Flow flow;
  flow.records.deferred->pending = detail_of("1.0.3");
  flow.records.maintenance->active = true;

  auto shown = flow.open(detail_of("1.0.5"));
  ASSERT_TRUE(shown);
  EXPECT_FALSE(shown.value());
  EXPECT_EQ(flow.pending(), detail_of("1.0.3"));
  EXPECT_TRUE(flow.desk.calls.empty());
}

TEST(OpenUpdateWindow, GameModeHoldsBackAndTheLastDetailWins) {
  Flow flow;
  record_game_mode(*flow.records.deferred, true, flow.clock);
  for (const char* version : {"1.0.5", "1.0.6"}) {
    auto shown = flow.open(detail_of(version));
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown.value());
  }
  EXPECT_EQ(flow.pending(), detail_of("1.0.6"));
  EXPECT_FALSE(flow.locked());
  EXPECT_TRUE(flow.desk.calls.empty());
}

TEST(OpenUpdateWindow, TheFiveSecondsAfterGameModeHoldBackUpToTheirEnd) {
  struct Case {
    seconds after_switch_off;
    std::chrono::nanoseconds extra;
    bool shown;
  };
  for (const Case& c : {Case{seconds(0), {}, false}, Case{seconds(2), {}, false},
                        Case{seconds(4), std::chrono::nanoseconds(999'999'999), false},
                        Case{seconds(5), {}, true}, Case{seconds(9), {}, true}}) {
    Flow flow;
    record_game_mode(*flow.records.deferred, true, flow.clock);
    record_game_mode(*flow.records.deferred, false, flow.clock);
    flow.clock += c.after_switch_off + c.extra;
    auto shown = flow.open(detail_of("1.0.5"));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown.value(), c.shown) << c.after_switch_off.count() << " s";
    EXPECT_EQ(flow.pending().has_value(), !c.shown);
  }
}

TEST(OpenUpdateWindow, ShowingAtOnceDropsAHeldBackDetailEvenWhenTheShowFails) {
  Flow flow;
  flow.records.deferred->pending = detail_of("1.0.3");
  flow.desk.add_window("update", {0, 0, 580, 600});
  flow.desk.failures["update.show"] = "window gone";

  auto shown = flow.open(detail_of("1.0.5"));
  ASSERT_FALSE(shown);
  EXPECT_EQ(shown.error(), "window gone");
  EXPECT_FALSE(flow.pending());
}

TEST(DeferredDisplay, OnlyTheLatestSwitchOffShowsTheNewestDetailAndLaterOnesGoStraightThrough) {
  Flow flow;
  DeferredAppUpdateState& deferred = *flow.records.deferred;
  record_game_mode(deferred, true, flow.clock);
  ASSERT_FALSE(flow.open(detail_of("1.0.5")).value());
  const auto first = record_game_mode(deferred, false, flow.clock);
  flow.clock += seconds(1);
  record_game_mode(deferred, true, flow.clock);
  const auto second = record_game_mode(deferred, false, flow.clock);
  flow.clock += seconds(2);
  ASSERT_FALSE(flow.open(detail_of("1.0.6")).value());
  ASSERT_TRUE(first && second);

  flow.clock += seconds(3);
  EXPECT_FALSE(take_deferred_update(deferred, *first));
  auto taken = take_deferred_update(deferred, *second);
  ASSERT_TRUE(taken);
  EXPECT_EQ(*taken, detail_of("1.0.6"));
  ASSERT_TRUE(flow.show(*taken));
  EXPECT_TRUE(flow.locked());

  // The display cleared the suppression: the next request is shown at once.
  auto next = flow.open(detail_of("1.0.7"));
  ASSERT_TRUE(next);
  EXPECT_TRUE(next.value());
}

}  // namespace
}  // namespace nolu
