#include "foreign_topmost/foreign_topmost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nolu {
namespace {

using platform::DesktopWindow;

constexpr std::uint32_t kOwnPid = 100;
constexpr std::uint64_t kPet = 0x500;

// A small always-on-top window of another program at (1700, 900).
DesktopWindow topmost(std::uint64_t id, std::int32_t width = 200, std::int32_t height = 150) {
  DesktopWindow w;
  w.id = id;
  w.left = 1700;
  w.top = 900;
  w.right = 1700 + width;
  w.bottom = 900 + height;
  w.viewable = true;
  w.above = true;
  w.pid = 200;
  return w;
}

DesktopWindow pet() {
  DesktopWindow w = topmost(kPet, 1920, 1080);
  w.left = w.top = 0;
  w.pid = kOwnPid;
  return w;
}

using Edit = void (*)(DesktopWindow&);

struct Row {
  const char* name;
  DesktopWindow window;
  bool yielded;
};

DesktopWindow with(DesktopWindow w, Edit edit) {
  edit(w);
  return w;
}

class ForeignTopmost : public testing::TestWithParam<Row> {};

TEST_P(ForeignTopmost, below_the_pet) {
  const auto found = foreign_topmost_windows({GetParam().window, pet()}, kPet, kOwnPid);
  EXPECT_EQ(found.size(), GetParam().yielded ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ForeignTopmost,
    testing::Values(
        Row{"small_topmost_window", topmost(1), true}, Row{"largest_size", topmost(1, 720, 560), true},
        Row{"smallest_size", topmost(1, 33, 33), true},
        Row{"one_pixel_too_wide", topmost(1, 721, 560), false},
        Row{"one_pixel_too_low", topmost(1, 200, 32), false}, Row{"too_high", topmost(1, 200, 561), false},
        Row{"not_always_on_top", with(topmost(1), [](DesktopWindow& w) { w.above = false; }), false},
        Row{"hidden", with(topmost(1), [](DesktopWindow& w) { w.viewable = false; }), false},
        Row{"click_through", with(topmost(1), [](DesktopWindow& w) { w.click_through = true; }), false},
        Row{"a_dock_or_the_desktop", with(topmost(1), [](DesktopWindow& w) { w.shell = true; }), false},
        Row{"of_the_pets_own_process", with(topmost(1), [](DesktopWindow& w) { w.pid = kOwnPid; }), false},
        Row{"of_an_unknown_process", with(topmost(1), [](DesktopWindow& w) { w.pid = 0; }), false},
        // Override-redirect windows (menus, tooltips) count as always on top.
        Row{"popup_menu_of_another_program",
            with(topmost(1), [](DesktopWindow& w) { w.above = false, w.override_redirect = true; }), true},
        Row{"own_popup_menu",
            with(topmost(1), [](DesktopWindow& w) { w.override_redirect = true, w.pid = kOwnPid; }), false},
        Row{"inverted_edges_measure_their_size",
            with(topmost(1), [](DesktopWindow& w) { std::swap(w.left, w.right); }), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ForeignTopmostStack, only_managed_windows_below_the_pet_count) {
  // Bottom first: one below the pet, the pet, one above it, then an override-redirect window.
  DesktopWindow below = topmost(1);
  DesktopWindow above = topmost(2);
  above.left = 100, above.right = 300;
  DesktopWindow menu = topmost(3);
  menu.override_redirect = true;
  menu.left = 500, menu.right = 600;
  const auto found = foreign_topmost_windows({below, pet(), above, menu}, kPet, kOwnPid);
  EXPECT_EQ(found, (std::vector<ScreenRect>{{500, 900, 600, 1050}, {1700, 900, 1900, 1050}}));
}

TEST(ForeignTopmostStack, without_the_pet_no_managed_window_counts) {
  DesktopWindow menu = topmost(3);
  menu.override_redirect = true;
  EXPECT_EQ(foreign_topmost_windows({topmost(1), menu}, kPet, kOwnPid).size(), 1u);
}

}  // namespace
}  // namespace nolu
