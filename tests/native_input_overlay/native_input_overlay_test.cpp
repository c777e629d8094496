#include "native_input_overlay/native_input_overlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "native_input_overlay/overlay_cursor_kind.h"
#include "platform/fake/fake_input_overlay_window.h"

namespace nolu {
namespace {

using platform::OverlayPointerEvent;
using Kind = OverlayPointerEvent::Kind;

MainHitRegion region(double left, double top, double width, double height,
                     std::optional<std::uint64_t> member = std::nullopt) {
  return MainHitRegion{.left = left, .top = top, .width = width, .height = height, .member_id = member};
}

// The pet window's page at (100, 40), 1600x900 physical, scale 1.
const OverlayPlacement kPet{100, 40, 1600, 900, 1};

struct Published {
  bool enabled = false;
  std::vector<ScreenRect> live;
  int times = 0;
};

struct Overlay {
  std::shared_ptr<platform::FakeInputOverlayWindow> window =
      std::make_shared<platform::FakeInputOverlayWindow>();
  std::shared_ptr<Published> published = std::make_shared<Published>();
  NativeInputOverlay o{window, [p = published](bool enabled, const std::vector<ScreenRect>& live) {
                         p->enabled = enabled;
                         p->live = live;
                         ++p->times;
                       }};
  void update(std::vector<MainHitRegion> regions, bool enabled = true, Result<OverlayPlacement> at = kPet) {
    update_native_input_overlay(o, at, regions, enabled);
  }
  std::vector<std::string> take_calls() { return std::exchange(window->calls, {}); }
};

std::vector<std::string> emitted(const std::vector<HookEmit>& emits) {
  std::vector<std::string> out;
  for (const HookEmit& e : emits) out.push_back(e.event + ":" + e.payload.dump());
  return out;
}

TEST(OverlayHitIndex, rounds_outwards_from_the_page_origin) {
  const auto index = build_overlay_hit_index({0, 0, 800, 600}, 1.5, {region(10.2, 0, 20, 10)});
  ASSERT_EQ(index.rects.size(), 1u);
  EXPECT_EQ(index.rects[0], (ScreenRect{15, 0, 46, 15}));
  EXPECT_TRUE(overlay_point_in_rects(index, 15, 0));
  EXPECT_TRUE(overlay_point_in_rects(index, 45, 14));
  EXPECT_FALSE(overlay_point_in_rects(index, 46, 0));
  EXPECT_FALSE(overlay_point_in_rects(index, 14, 0));
}

TEST(OverlayHitIndex, cells_of_256_pixels_with_negative_screens) {
  const auto index = build_overlay_hit_index(
      {-1000, -1000, 1000, 1000}, 1,
      {region(1250, 1000, 10, 10), region(1256, 1100, 256, 10), region(999, 999, 2, 2)});
  auto cells_of = [&](std::uint32_t i) {
    std::vector<std::pair<std::int32_t, std::int32_t>> cells;
    for (const auto& [key, list] : index.cells)
      if (std::find(list.begin(), list.end(), i) != list.end())
        cells.emplace_back(static_cast<std::int32_t>(key >> 32), static_cast<std::int32_t>(key & 0xffffffff));
    std::sort(cells.begin(), cells.end());
    return cells;
  };
  // Screen x 250..260 spans cells 0 and 1; 256..512 only cell 1; -1 and 0 fall into cells -1 and 0.
  EXPECT_EQ(cells_of(0), (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 0}, {1, 0}}));
  EXPECT_EQ(cells_of(1), (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 0}}));
  EXPECT_EQ(cells_of(2),
            (std::vector<std::pair<std::int32_t, std::int32_t>>{{-1, -1}, {-1, 0}, {0, -1}, {0, 0}}));
  EXPECT_TRUE(overlay_point_in_rects(index, -1, -1));
  EXPECT_FALSE(overlay_point_in_rects(index, -2, -2));
}

TEST(OverlayHitIndex, huge_negative_and_empty_rects_cost_at_most_the_overlay) {
  const double inf = std::numeric_limits<double>::infinity();
  const auto index = build_overlay_hit_index(
      {100, 40, 1700, 940}, 1,
      {region(-1e12, -1e12, 3e12, 3e12), region(0, 0, 0, 50), region(std::nan(""), 0, 10, 10),
       region(-inf, 0, inf, 10), region(5000, 5000, 10, 10), region(0, 0, 1e300, 1e300),
       region(-10, -10, 5, 5)});
  ASSERT_EQ(index.rects.size(), 2u);
  EXPECT_EQ(index.rects[0], (ScreenRect{100, 40, 1700, 940}));
  EXPECT_EQ(index.rects[1], (ScreenRect{100, 40, 1700, 940}));
  // 1600x900 from (100, 40) touches cells 0..6 by 0..3.
  EXPECT_EQ(index.cells.size(), 7u * 4u);
  EXPECT_TRUE(overlay_point_in_rects(index, 1699, 939));
  EXPECT_FALSE(overlay_point_in_rects(index, 1700, 939));
}

TEST(OverlayHitIndex, own_pet_wins_and_the_last_member_wins) {
  const auto index = build_overlay_hit_index(
      {0, 0, 1000, 1000}, 1, {region(0, 0, 100, 100, 7), region(50, 0, 100, 100, 9), region(90, 0, 20, 20)});
  EXPECT_EQ(overlay_index_member(index, 10, 50), std::optional<std::uint64_t>(7));
  EXPECT_EQ(overlay_index_member(index, 60, 50), std::optional<std::uint64_t>(9));
  EXPECT_EQ(overlay_index_member(index, 95, 10), std::nullopt) << "the own pet's rectangle";
  EXPECT_EQ(overlay_index_member(index, 500, 500), std::nullopt);
}

TEST(Overlay, disabled_update_hides_and_reports_disabled) {
  Overlay t;
  t.update({region(0, 0, 50, 50)});
  ASSERT_TRUE(t.window->shown);
  t.update({region(0, 0, 50, 50)}, false);
  EXPECT_FALSE(t.window->shown);
  EXPECT_FALSE(native_input_overlay_enabled(t.o));
  EXPECT_FALSE(t.published->enabled);
  EXPECT_TRUE(t.published->live.empty());
}

TEST(Overlay, enabled_update_without_rects_hides_but_stays_enabled) {
  Overlay t;
  t.update({region(0, 0, 50, 50)});
  t.update({});
  EXPECT_FALSE(t.window->shown);
  EXPECT_TRUE(native_input_overlay_enabled(t.o));
  EXPECT_TRUE(t.published->enabled);
  EXPECT_TRUE(t.published->live.empty());
}

TEST(Overlay, first_update_creates_places_shapes_and_shows) {
  Overlay t;
  native_input_cursor_kind.store(1);
  t.update({region(10.2, 0, 20, 10), region(-50, -50, 100, 100)}, true,
           OverlayPlacement{100, 40, 1600, 900, 1.5});
  native_input_cursor_kind.store(0);
  EXPECT_EQ(t.take_calls(),
            (std::vector<std::string>{"create", "cursor hand", "place 100,40 1600x900", "shape 2", "show"}));
  EXPECT_EQ(t.window->shape, (std::vector<platform::ShapeRect>{{15, 0, 46, 15}, {0, 0, 75, 75}}));
  EXPECT_EQ(t.published->live, (std::vector<ScreenRect>{{115, 40, 146, 55}, {100, 40, 175, 115}}));
}

TEST(Overlay, an_unchanged_update_costs_no_window_call) {
  Overlay t;
  t.update({region(0, 0, 50, 50)});
  t.take_calls();
  const int published = t.published->times;
  t.update({region(0, 0, 50, 50)});
  EXPECT_TRUE(t.take_calls().empty());
  EXPECT_EQ(t.published->times, published);
}

TEST(Overlay, an_unreadable_pet_window_keeps_place_shape_and_index) {
  Overlay t;
  t.update({region(0, 0, 50, 50)});
  t.take_calls();
  t.update({region(500, 500, 50, 50)}, true, fail("window main not found"));
  EXPECT_TRUE(t.take_calls().empty());
  EXPECT_TRUE(overlay_point_in_rects(t.o.hit_index, 120, 60));
}

TEST(Overlay, a_failed_create_is_tried_again_at_the_next_update) {
  Overlay t;
  t.window->fail_creates = 1;
  t.update({region(0, 0, 50, 50)});
  EXPECT_FALSE(t.window->created);
  t.update({region(0, 0, 50, 50)});
  EXPECT_TRUE(t.window->created);
  EXPECT_TRUE(t.window->shown);
}

TEST(Overlay, a_failed_shape_deactivates_until_a_later_update_succeeds) {
  Overlay t;
  t.update({region(0, 0, 50, 50)});
  t.window->fail_shape = true;
  t.update({region(0, 0, 60, 60)});
  EXPECT_FALSE(t.window->shown);
  EXPECT_FALSE(native_input_overlay_live(t.o));
  EXPECT_TRUE(t.published->live.empty());
  t.window->fail_shape = false;
  t.update({region(0, 0, 60, 60)});
  EXPECT_TRUE(t.window->shown);
}

TEST(Overlay, suspended_overlay_is_hidden_and_not_live_until_resumed) {
  Overlay t;
  t.update({region(0, 0, 50, 50, 4)});
  suspend_native_input_overlay(t.o, true);
  EXPECT_FALSE(t.window->shown);
  EXPECT_TRUE(t.published->live.empty());
  EXPECT_EQ(overlay_hit_member(t.o, 110, 50), std::nullopt);
  t.update({region(0, 0, 60, 60, 4)});
  EXPECT_FALSE(t.window->shown) << "an update while suspended keeps it hidden";
  suspend_native_input_overlay(t.o, false);
  EXPECT_TRUE(t.window->shown);
  EXPECT_EQ(overlay_hit_member(t.o, 110, 50), std::optional<std::uint64_t>(4));
  EXPECT_EQ(t.published->live.size(), 1u);
}

TEST(Overlay, a_hidden_pet_hides_the_overlay_and_its_rects_until_it_shows_again) {
  Overlay t;
  t.update({region(0, 0, 50, 50, 4)});
  set_native_input_overlay_pet_shown(t.o, false);
  EXPECT_FALSE(t.window->shown);
  EXPECT_TRUE(t.published->enabled) << "the page still wants the overlay";
  EXPECT_TRUE(t.published->live.empty());
  EXPECT_EQ(overlay_hit_member(t.o, 110, 50), std::nullopt);
  t.update({region(0, 0, 60, 60, 4)});
  EXPECT_FALSE(t.window->shown) << "new rects while the pet is hidden keep it hidden";
  suspend_native_input_overlay(t.o, true);
  suspend_native_input_overlay(t.o, false);
  EXPECT_FALSE(t.window->shown) << "the end of a suspension does not show it over a hidden pet";
  set_native_input_overlay_pet_shown(t.o, true);
  EXPECT_TRUE(t.window->shown);
  EXPECT_EQ(t.published->live.size(), 1u);
  EXPECT_EQ(overlay_hit_member(t.o, 110, 50), std::optional<std::uint64_t>(4));
}

TEST(Overlay, busy_state_gives_no_member) {
  Overlay t;
  t.update({region(0, 0, 50, 50, 4)});
  std::promise<void> held, release;
  std::thread holder([&] {
    std::lock_guard lock(t.o.mutex);
    held.set_value();
    release.get_future().wait();
  });
  held.get_future().wait();
  EXPECT_EQ(overlay_hit_member(t.o, 110, 50), std::nullopt);
  release.set_value();
  holder.join();
  EXPECT_EQ(overlay_hit_member(t.o, 110, 50), std::optional<std::uint64_t>(4));
}

struct EventRow {
  const char* name;
  OverlayPointerEvent event;
  std::vector<std::string> emits;
};

class OverlayEvents : public testing::TestWithParam<EventRow> {};

// A member's pet at page 0..50 (screen 100..150, 40..90), the own pet at page 200..260.
TEST_P(OverlayEvents, become_page_events_for_main) {
  Overlay t;
  t.update({region(0, 0, 50, 50, 12), region(200, 0, 60, 60)});
  const auto emits = overlay_pointer_emits(t.o, GetParam().event);
  EXPECT_EQ(emitted(emits), GetParam().emits);
  for (const HookEmit& e : emits) EXPECT_EQ(e.target, EmitTarget::main);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OverlayEvents,
    testing::Values(
        EventRow{
            "move_on_a_member", {Kind::move, 0, 110, 50}, {R"(mouse-move:{"x":110,"y":50,"memberId":12})"}},
        EventRow{"move_on_the_own_pet", {Kind::move, 0, 310, 50}, {R"(mouse-move:{"x":310,"y":50})"}},
        EventRow{"left_press_on_a_member",
                 {Kind::press, 1, 110, 50},
                 {R"(mouse-move:{"x":110,"y":50,"memberId":12})",
                  R"(mouse-button:{"button":"left","action":"press","memberId":12})"}},
        EventRow{"release_outside_after_capture",
                 {Kind::release, 1, 900, 700},
                 {R"(mouse-move:{"x":900,"y":700})", R"(mouse-button:{"button":"left","action":"release"})"}},
        EventRow{"middle",
                 {Kind::press, 2, 310, 50},
                 {R"(mouse-move:{"x":310,"y":50})", R"(mouse-button:{"button":"middle","action":"press"})"}},
        EventRow{"right",
                 {Kind::release, 3, 310, 50},
                 {R"(mouse-move:{"x":310,"y":50})", R"(mouse-button:{"button":"right","action":"release"})"}},
        EventRow{"extra_button_one_is_back",
                 {Kind::press, 8, 310, 50},
                 {R"(mouse-move:{"x":310,"y":50})", R"(mouse-button:{"button":"back","action":"press"})"}},
        EventRow{
            "extra_button_two_is_forward",
            {Kind::release, 9, 310, 50},
            {R"(mouse-move:{"x":310,"y":50})", R"(mouse-button:{"button":"forward","action":"release"})"}},
        EventRow{"wheel_steps_give_nothing", {Kind::press, 4, 310, 50}, {}},
        EventRow{"leaving_reports_where_the_cursor_went",
                 {Kind::leave, 0, 120, 95},
                 {R"(mouse-move:{"x":120,"y":95})"}},
        EventRow{"leaving_onto_a_member",
                 {Kind::leave, 0, 149, 89},
                 {R"(mouse-move:{"x":149,"y":89,"memberId":12})"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Overlay, cursor_kind_shows_at_once_once_the_window_exists) {
  Overlay t;
  apply_overlay_cursor_kind(t.o, 1);
  EXPECT_TRUE(t.take_calls().empty());
  t.update({region(0, 0, 50, 50)});
  t.take_calls();
  apply_overlay_cursor_kind(t.o, 1);
  apply_overlay_cursor_kind(t.o, 2);
  EXPECT_EQ(t.take_calls(), (std::vector<std::string>{"cursor hand", "cursor arrow"}));
}

}  // namespace
}  // namespace nolu
