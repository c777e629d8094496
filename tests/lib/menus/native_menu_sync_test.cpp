// sync_native_menu through the command table: what it stores, what it
// refuses, and how game mode schedules the held-back update notice.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "lib/commands/command_table.h"
#include "lib/commands/fake_command_context.h"
#include "lib/menus/native_menu_sync.h"
#include "lib/update/deferred_update.h"

namespace nolu {
namespace {

using nlohmann::json;
using std::chrono::seconds;
using testing_support::Answer;
using testing_support::FakeCommandContext;
using testing_support::recording_responder;

/// Records refreshes and scheduled displays; its clock is set by the test.
class FakeMenuHost : public NativeMenuHost {
 public:
  std::chrono::steady_clock::time_point now() const override { return clock; }
  void refresh_tray_icon() override { ++refreshes; }
  void schedule_deferred_update(std::uint64_t generation) override { scheduled.push_back(generation); }

  std::chrono::steady_clock::time_point clock{seconds(1000)};
  int refreshes = 0;
  std::vector<std::uint64_t> scheduled;
};

json labels_array(const std::string& first, std::size_t count = 15) {
  json array = json::array({first});
  for (std::size_t i = 1; i < count; ++i) array.push_back("t" + std::to_string(i));
  return array;
}

class MenuSync : public testing::Test {
 protected:
  void SetUp() override {
    state = context->manage<NativeMenuState>();
    deferred = context->manage<DeferredAppUpdateState>();
    context->states[std::type_index(typeid(NativeMenuHost))] = host;
  }

  std::shared_ptr<Answer> sync(json args) {
    auto answer = std::make_shared<Answer>();
    dispatcher(framework::Invocation{"main", "sync_native_menu", std::move(args)},
               recording_responder(answer));
    EXPECT_EQ(answer->answers, 1);
    return answer;
  }
  std::shared_ptr<Answer> sync_game_mode(bool on) {
    return sync({{"labels", labels_array("bag")}, {"petDockVisible", true}, {"gameMode", on}});
  }

  std::shared_ptr<FakeCommandContext> context = std::make_shared<FakeCommandContext>();
  framework::CommandDispatcher dispatcher = make_command_dispatcher(context);
  std::shared_ptr<FakeMenuHost> host = std::make_shared<FakeMenuHost>();
  std::shared_ptr<NativeMenuState> state;
  std::shared_ptr<DeferredAppUpdateState> deferred;
};

TEST_F(MenuSync, stores_texts_and_snapped_values_then_refreshes) {
  auto answer = sync({{"labels", labels_array("背包X")},
                      {"petDockVisible", false},
                      {"petScale", 110},
                      {"windowOpacity", 38},
                      {"windowPassthrough", true},
                      {"gameMode", false}});
  ASSERT_TRUE(answer->ok) << answer->value;
  EXPECT_EQ(answer->value, json(nullptr));
  const NativeMenuSnapshot stored = read_native_menu_state(*state);
  EXPECT_EQ(stored.labels.open_bag, "背包X");
  EXPECT_EQ(stored.labels.tray_tooltip, "t14");
  EXPECT_EQ(stored.values, (MenuValues{false, 100, 50, true, false}));
  EXPECT_EQ(host->refreshes, 1);
}

TEST_F(MenuSync, absent_or_null_values_leave_the_fields_as_they_were) {
  ASSERT_TRUE(sync({{"labels", labels_array("a")},
                    {"petDockVisible", true},
                    {"petScale", 175},
                    {"windowOpacity", 0},
                    {"windowPassthrough", true},
                    {"gameMode", true}})
                  ->ok);
  ASSERT_TRUE(sync({{"labels", labels_array("b")},
                    {"petDockVisible", true},
                    {"petScale", nullptr},
                    {"windowPassthrough", nullptr}})
                  ->ok);
  const NativeMenuSnapshot stored = read_native_menu_state(*state);
  EXPECT_EQ(stored.labels.open_bag, "b");
  EXPECT_EQ(stored.values, (MenuValues{true, 150, 25, true, true}));
}

TEST_F(MenuSync, refused_labels_store_nothing_and_refresh_nothing) {
  json object = json::object();
  object["openBag"] = "x";
  struct Case {
    json labels;
    std::string error;
  };
  const std::vector<Case> cases = {
      {labels_array("x", 14), "invalid length 14, expected struct NativeMenuLabels with 15 elements"},
      {labels_array("x", 16), "invalid length 16"},
      {json::array({1, "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n"}),
       "invalid type: integer `1`, expected a string at `[0]`"},
      {object, "missing field `openAtlas`"},
      {5, "expected struct NativeMenuLabels"},
  };
  for (const Case& c : cases) {
    auto answer =
        sync({{"labels", c.labels}, {"petDockVisible", false}, {"petScale", 50}, {"gameMode", true}});
    EXPECT_FALSE(answer->ok);
    const std::string text = answer->value.get<std::string>();
    EXPECT_EQ(text.rfind("invalid args `labels` for command `sync_native_menu`: ", 0), 0u) << text;
    EXPECT_NE(text.find(c.error), std::string::npos) << text;
  }
  EXPECT_EQ(read_native_menu_state(*state).labels, default_native_menu_labels());
  EXPECT_EQ(read_native_menu_state(*state).values, MenuValues{});
  EXPECT_EQ(deferred->generation, 0u);
  EXPECT_EQ(host->refreshes, 0);
}

TEST_F(MenuSync, without_its_record_the_menus_are_still_refreshed) {
  context->states.erase(std::type_index(typeid(NativeMenuState)));
  ASSERT_TRUE(sync_game_mode(false)->ok);
  EXPECT_EQ(host->refreshes, 1);
}

TEST_F(MenuSync, game_mode_changes_raise_the_generation_and_only_off_schedules) {
  // The first call with game mode off changes nothing for the update flow.
  sync_game_mode(false);
  EXPECT_EQ(deferred->generation, 0u);
  EXPECT_TRUE(host->scheduled.empty());

  sync_game_mode(true);
  host->clock += seconds(2);
  sync_game_mode(false);
  EXPECT_EQ(deferred->generation, 2u);
  EXPECT_EQ(deferred->suppressed_until, host->clock + seconds(5));
  EXPECT_EQ(host->scheduled, std::vector<std::uint64_t>{2});

  // Off again: no change, no second display.
  sync_game_mode(false);
  EXPECT_EQ(host->scheduled.size(), 1u);
  // On clears the suppression.
  sync_game_mode(true);
  EXPECT_FALSE(deferred->suppressed_until);
}

TEST_F(MenuSync, only_the_display_of_the_latest_change_shows_the_held_back_notice) {
  sync_game_mode(true);
  sync_game_mode(false);
  host->clock += seconds(1);
  sync_game_mode(true);
  sync_game_mode(false);
  ASSERT_EQ(host->scheduled, (std::vector<std::uint64_t>{2, 4}));
  deferred->pending = AppUpdateAvailableDetail{"1.0.0", "1.1.0", "notes", {}, {}, {}};

  // The displays come due in order: the first finds a newer generation.
  EXPECT_FALSE(take_deferred_update(*deferred, host->scheduled[0]));
  EXPECT_TRUE(deferred->pending);
  auto shown = take_deferred_update(*deferred, host->scheduled[1]);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->new_version, "1.1.0");
  EXPECT_FALSE(deferred->pending);
  EXPECT_FALSE(deferred->suppressed_until);
}

TEST(DeferredUpdate, a_display_while_game_mode_is_on_again_does_nothing_and_a_failure_puts_back) {
  DeferredAppUpdateState state;
  const auto now = std::chrono::steady_clock::time_point(seconds(50));
  ASSERT_FALSE(record_game_mode(state, true, now));
  auto generation = record_game_mode(state, false, now);
  ASSERT_TRUE(generation);
  state.pending = AppUpdateAvailableDetail{"1", "2", "n", {}, {}, {}};
  state.game_mode_active = true;
  EXPECT_FALSE(take_deferred_update(state, *generation));
  state.game_mode_active = false;
  auto detail = take_deferred_update(state, *generation);
  ASSERT_TRUE(detail);
  // A newer notice held back meanwhile wins over the one put back.
  state.pending = AppUpdateAvailableDetail{"1", "3", "n", {}, {}, {}};
  restore_deferred_update(state, *detail);
  EXPECT_EQ(state.pending->new_version, "3");
  state.pending.reset();
  restore_deferred_update(state, *detail);
  EXPECT_EQ(state.pending->new_version, "2");
  EXPECT_EQ(deferred_display_failed_line("boom"), "[UPDATE] deferred display failed: boom");
}

}  // namespace
}  // namespace nolu
