#include "lib/windows/aux_window_specs.h"

#include <gtest/gtest.h>

namespace nolu {
namespace {

framework::Monitor monitor(int x, int y, int width, int height, double scale) {
  framework::Monitor m;
  m.rect = {x, y, width, height};
  m.work_area = m.rect;
  m.scale = scale;
  return m;
}

TEST(AuxWindowGeometry, centres_on_the_logical_monitor) {
  // A 1.5 monitor right of a 1920 px one: logical (1280, 0, 1920, 1080).
  const framework::Monitor scaled = monitor(1920, 0, 2880, 1620, 1.5);
  EXPECT_EQ(monitor_logical_rect(scaled), (framework::LogicalRect{1280, 0, 1920, 1080}));
  EXPECT_EQ(centered_on_monitor(scaled, 880, 720), (LogicalPoint{1800, 180}));
  EXPECT_EQ(centered_on_monitor(monitor(0, 0, 1920, 1080, 1), 1100, 760), (LogicalPoint{410, 160}));
}

TEST(AuxWindowGeometry, a_window_larger_than_the_monitor_sits_at_its_origin) {
  EXPECT_EQ(centered_on_monitor(monitor(-1024, 0, 1024, 768, 1), 1100, 760), (LogicalPoint{-1024, 4}));
  EXPECT_EQ(centered_on_monitor(monitor(0, 0, 800, 600, 1), 880, 720), (LogicalPoint{0, 0}));
}

TEST(AuxWindowConfigs, all_are_hidden_frameless_transparent_and_out_of_the_taskbar) {
  const framework::LogicalRect area{0, 0, 1920, 1080};
  const framework::WindowConfig configs[] = {panel_window_config({10, 20}), login_window_config(area),
                                             toast_window_config(area),
                                             aux_window_config("update", "强制更新", 580, 600, {1, 2})};
  for (const auto& c : configs) {
    EXPECT_FALSE(c.visible) << c.label;
    EXPECT_FALSE(c.decorations) << c.label;
    EXPECT_TRUE(c.transparent) << c.label;
    EXPECT_FALSE(c.shadow) << c.label;
    EXPECT_TRUE(c.skip_taskbar) << c.label;
    EXPECT_FALSE(c.minimizable) << c.label;
    EXPECT_FALSE(c.maximizable) << c.label;
    EXPECT_EQ(c.url, "index.html#/" + c.label);
  }
}

TEST(AuxWindowConfigs, each_window_keeps_its_own_settings) {
  const framework::WindowConfig panel = panel_window_config({410, 160});
  EXPECT_EQ(panel.title, "功能面板");
  EXPECT_TRUE(panel.resizable);
  EXPECT_EQ(panel.min_width, 1100);
  EXPECT_EQ(panel.min_height, 760);
  EXPECT_EQ(panel.width, 1100);
  EXPECT_EQ(panel.x, 410);
  EXPECT_FALSE(panel.always_on_top);

  const framework::WindowConfig login = login_window_config(kLoginFallbackRect);
  EXPECT_EQ(login.title, "登录");
  EXPECT_EQ(login.x, 80);
  EXPECT_EQ(login.width, 960);
  EXPECT_FALSE(login.resizable);
  EXPECT_FALSE(login.always_on_top);

  // The toast layer is always on top and never takes the focus.
  const framework::WindowConfig toast = toast_window_config({0, 0, 1280, 720});
  EXPECT_EQ(toast.title, "Toast");
  EXPECT_TRUE(toast.always_on_top);
  EXPECT_FALSE(toast.focus);
  EXPECT_FALSE(toast.focusable);
  EXPECT_EQ(toast.height, 720);

  const framework::WindowConfig about =
      aux_window_config("about", "关于Nolu Moxle", 880, 720, kAuxFallbackPosition);
  EXPECT_FALSE(about.resizable);
  EXPECT_FALSE(about.min_width.has_value());
  EXPECT_EQ(about.y, 80);
  EXPECT_EQ(about.title, "关于Nolu Moxle");
}

}  // namespace
}  // namespace nolu
