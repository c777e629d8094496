// The hotkey thread's machine over a fake desktop: registration, the apply,
// suspend and resume requests, grabbed keys, and the thread's queue.
#include "custom_hotkeys/hotkey_window.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/fake/fake_key_grab_source.h"

namespace nolu {
namespace {

using platform::GrabbedKey;
using platform::KeyCombo;

const Binding kCtrlAltK{3, 0x4B};

Shortcuts of(Binding game_mode, Binding switch_screen, Binding toggle_pet) {
  return Shortcuts{game_mode, switch_screen, toggle_pet};
}

class HotkeyWindow : public testing::Test {
 protected:
  HotkeyWindow() {
    services.save = [this](const Shortcuts& s) -> Status {
      if (refuse_save) return fail("disk full");
      saved.push_back(s);
      return ok_status();
    };
    services.emit = [this](const std::string& event, const nlohmann::json& payload) {
      events.emplace_back(event, payload.dump());
    };
    services.dispatch_f12 = [this](std::string_view action) { dispatched.emplace_back(action); };
  }

  // Starts as the thread does: the current bindings grabbed.
  void start(const Shortcuts& current) {
    store_current_shortcuts(shared, current);
    (void)register_shortcuts(grabs, state, current, nullptr);
    grabs.clear_calls();
  }

  HotkeyRequest request(HotkeyRequestMode mode, std::optional<Shortcuts> config = std::nullopt) {
    HotkeyRequest r{"unavailable", std::move(config), mode};
    handle_hotkey_request(grabs, state, shared, services, r);
    return r;
  }

  void key(int id, bool press, std::uint32_t vk, std::uint32_t modifiers = 0) {
    handle_grabbed_key(state, shared, services, GrabbedKey{id, press, vk, modifiers});
  }

  std::map<int, KeyCombo> grabbed_of(const Shortcuts& s) {
    std::map<int, KeyCombo> out;
    for (std::size_t i = 0; i < kShortcutCount; ++i) {
      const Binding& b = binding_at(s, i);
      if (b.key != 0) out[kFirstHotkeyId + static_cast<int>(i)] = KeyCombo{b.modifiers, b.key};
    }
    return out;
  }

  platform::FakeKeyGrabSource grabs;
  HotkeyWindowState state;
  HotkeyShared shared;
  HotkeyWindowServices services;
  bool refuse_save = false;
  std::vector<Shortcuts> saved;
  std::vector<std::pair<std::string, std::string>> events;
  std::vector<std::string> dispatched;
};

TEST_F(HotkeyWindow, registers_bound_keys_in_order_f12_included_unbound_skipped) {
  const Shortcuts s = of({0, 123}, {0, 0}, {2, 0x41});
  ASSERT_TRUE(register_shortcuts(grabs, state, s, nullptr));
  EXPECT_EQ(grabs.calls(), (std::vector<std::string>{"grab 5007 0+123", "grab 5009 2+65"}));
  EXPECT_EQ(state.registered, (std::vector<int>{5007, 5009}));
}

TEST_F(HotkeyWindow, a_taken_combination_is_occupied_unless_previously_the_same) {
  grabs.hold_elsewhere(KeyCombo{0, 118});
  const Shortcuts s = Shortcuts{};
  Status fresh = register_shortcuts(grabs, state, s, nullptr);
  ASSERT_FALSE(fresh);
  EXPECT_EQ(fresh.error(), "occupied");
  EXPECT_EQ(state.registered, (std::vector<int>{5008, 5009})) << "the others are still taken";

  unregister_all(grabs, state);
  EXPECT_TRUE(register_shortcuts(grabs, state, s, &s));
  grabs.remove_key(120);
  unregister_all(grabs, state);
  Status unmapped = register_shortcuts(grabs, state, of({0, 118}, {0, 119}, {0, 120}), nullptr);
  EXPECT_FALSE(unmapped) << "a key this keyboard lacks cannot be taken either";
}

TEST_F(HotkeyWindow, apply_of_a_changed_binding_saves_emits_and_takes_the_new_keys) {
  start(Shortcuts{});
  const Shortcuts wanted = of({0, 118}, {0, 119}, kCtrlAltK);
  HotkeyRequest r = request(HotkeyRequestMode::apply, wanted);
  EXPECT_FALSE(r.response) << *r.response;
  EXPECT_EQ(saved, std::vector<Shortcuts>{wanted});
  EXPECT_EQ(current_shortcuts(shared), wanted);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, "app-shortcuts-changed");
  EXPECT_EQ(events[0].second,
            R"({"gameMode":{"key":118,"modifiers":0},"switchScreen":{"key":119,"modifiers":0},)"
            R"("togglePet":{"key":75,"modifiers":3}})");
  EXPECT_EQ(grabs.grabbed(), grabbed_of(wanted));
}

TEST_F(HotkeyWindow, apply_of_a_combination_held_elsewhere_changes_nothing) {
  start(Shortcuts{});
  grabs.hold_elsewhere(KeyCombo{kCtrlAltK.modifiers, kCtrlAltK.key});
  HotkeyRequest r = request(HotkeyRequestMode::apply, of({0, 118}, {0, 119}, kCtrlAltK));
  EXPECT_EQ(r.response, "occupied");
  EXPECT_TRUE(saved.empty());
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(current_shortcuts(shared), Shortcuts{});
  EXPECT_EQ(grabs.grabbed(), grabbed_of(Shortcuts{})) << "the previous hotkeys are back";
}

TEST_F(HotkeyWindow, an_unchanged_binding_held_elsewhere_does_not_fail_the_apply) {
  grabs.hold_elsewhere(KeyCombo{0, 118});
  start(Shortcuts{});
  const Shortcuts wanted = of({0, 118}, {0, 119}, kCtrlAltK);
  EXPECT_FALSE(request(HotkeyRequestMode::apply, wanted).response);
  EXPECT_EQ(current_shortcuts(shared), wanted);

  // Equal to the current record: succeeds although F7 still cannot be taken; saved and announced again.
  EXPECT_FALSE(request(HotkeyRequestMode::apply, wanted).response);
  EXPECT_EQ(saved.size(), 2u);
  EXPECT_EQ(events.size(), 2u);
  EXPECT_EQ(grabs.grabbed().count(5007), 0u);
}

TEST_F(HotkeyWindow, a_failed_save_keeps_the_current_bindings_and_their_keys) {
  start(Shortcuts{});
  refuse_save = true;
  HotkeyRequest r = request(HotkeyRequestMode::apply, of({0, 118}, {0, 119}, kCtrlAltK));
  EXPECT_EQ(r.response, "save_failed");
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(current_shortcuts(shared), Shortcuts{});
  EXPECT_EQ(grabs.grabbed(), grabbed_of(Shortcuts{}));
}

TEST_F(HotkeyWindow, apply_without_bindings_stays_unavailable) {
  start(Shortcuts{});
  EXPECT_EQ(request(HotkeyRequestMode::apply).response, "unavailable");
  EXPECT_TRUE(grabs.calls().empty());
}

TEST_F(HotkeyWindow, suspend_releases_every_key_and_resume_takes_the_current_ones) {
  start(Shortcuts{});
  EXPECT_FALSE(request(HotkeyRequestMode::suspend).response);
  EXPECT_TRUE(shared.suspended.load());
  EXPECT_TRUE(grabs.grabbed().empty());
  EXPECT_FALSE(request(HotkeyRequestMode::suspend).response) << "a second suspend changes nothing";

  grabs.clear_calls();
  EXPECT_FALSE(request(HotkeyRequestMode::resume).response);
  EXPECT_FALSE(shared.suspended.load());
  EXPECT_EQ(grabs.grabbed(), grabbed_of(Shortcuts{}));
  grabs.clear_calls();
  EXPECT_FALSE(request(HotkeyRequestMode::resume).response);
  EXPECT_TRUE(grabs.calls().empty()) << "resuming what is not suspended touches nothing";
}

TEST_F(HotkeyWindow, apply_while_suspended_tries_saves_and_announces_but_keeps_nothing) {
  start(Shortcuts{});
  (void)request(HotkeyRequestMode::suspend);
  const Shortcuts wanted = of({0, 118}, {0, 119}, kCtrlAltK);
  EXPECT_FALSE(request(HotkeyRequestMode::apply, wanted).response);
  EXPECT_EQ(events.size(), 1u);
  EXPECT_TRUE(grabs.grabbed().empty());

  grabs.hold_elsewhere(KeyCombo{2, 0x42});
  EXPECT_EQ(request(HotkeyRequestMode::apply, of({0, 118}, {0, 119}, {2, 0x42})).response, "occupied");
  EXPECT_TRUE(grabs.grabbed().empty());

  (void)request(HotkeyRequestMode::resume);
  EXPECT_EQ(grabs.grabbed(), grabbed_of(wanted));
}

TEST_F(HotkeyWindow, a_held_hotkey_fires_once_until_released) {
  start(Shortcuts{});
  key(5007, true, 118);
  key(5007, true, 118);  // auto-repeat
  key(5007, true, 118);
  key(5007, false, 118);
  key(5007, true, 118);
  key(5009, true, 120);
  const std::vector<std::pair<std::string, std::string>> expected{
      {"app-shortcut", "\"gameMode\""}, {"app-shortcut", "\"gameMode\""}, {"app-shortcut", "\"togglePet\""}};
  EXPECT_EQ(events, expected);
}

TEST_F(HotkeyWindow, nothing_fires_while_suspended) {
  start(Shortcuts{});
  (void)request(HotkeyRequestMode::suspend);
  key(5008, true, 119);
  key(5008, false, 119);
  EXPECT_TRUE(events.empty());
}

TEST_F(HotkeyWindow, f12_bindings_go_to_the_main_thread_once_per_press) {
  start(of({0, 123}, {2, 123}, {0, 120}));
  key(5007, true, 123, 0);
  key(5007, true, 123, 0);  // repeats while held
  key(5007, false, 123, 0);
  key(5008, true, 123, 2);
  key(5008, false, 123, 2);
  EXPECT_EQ(dispatched, (std::vector<std::string>{"gameMode", "switchScreen"}));
  EXPECT_TRUE(events.empty()) << "F12 actions are emitted from the main thread";
}

// The thread body: the queue is served once the bindings are taken, until the source stops.
TEST(HotkeyThread, serves_requests_between_start_and_stop) {
  platform::FakeKeyGrabSource grabs;
  HotkeyShared shared;
  HotkeyRequestQueue queue;
  std::vector<std::string> emitted;
  std::mutex emitted_mutex;
  HotkeyWindowServices services;
  services.save = [](const Shortcuts&) { return ok_status(); };
  services.emit = [&](const std::string& event, const nlohmann::json& payload) {
    std::lock_guard lock(emitted_mutex);
    emitted.push_back(event + " " + payload.dump());
  };
  services.dispatch_f12 = [](std::string_view) {};
  store_current_shortcuts(shared, Shortcuts{});

  EXPECT_EQ(queue.send(std::nullopt, HotkeyRequestMode::suspend), "unavailable") << "before the thread";
  std::thread thread([&] { EXPECT_TRUE(run_hotkey_window(grabs, shared, queue, services)); });
  std::optional<std::string> answer = "unavailable";
  for (int i = 0; i < 500 && answer == "unavailable"; ++i) {
    answer = queue.send(std::nullopt, HotkeyRequestMode::suspend);
    if (answer) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_FALSE(answer) << "the thread answers once it runs";
  EXPECT_TRUE(shared.suspended.load());
  EXPECT_FALSE(queue.send(std::nullopt, HotkeyRequestMode::resume));
  EXPECT_EQ(grabs.grabbed().size(), 3u);

  grabs.push_key(GrabbedKey{5008, true, 119, 0});
  grabs.wait_until_idle();
  {
    std::lock_guard lock(emitted_mutex);
    EXPECT_EQ(emitted, std::vector<std::string>{"app-shortcut \"switchScreen\""});
  }

  grabs.stop();
  thread.join();
  EXPECT_EQ(queue.send(Shortcuts{}, HotkeyRequestMode::apply), "unavailable") << "after the thread";
}

TEST(HotkeyThread, a_source_that_cannot_start_leaves_every_request_unavailable) {
  platform::FakeKeyGrabSource grabs;
  grabs.fail_run("MissingDisplay(\":9\")");
  HotkeyShared shared;
  HotkeyRequestQueue queue;
  Status ran = run_hotkey_window(grabs, shared, queue, HotkeyWindowServices{});
  ASSERT_FALSE(ran);
  EXPECT_EQ(ran.error(), "MissingDisplay(\":9\")");
  EXPECT_EQ(queue.send(std::nullopt, HotkeyRequestMode::resume), "unavailable");
}

}  // namespace
}  // namespace nolu
