#include "lib/input/main_passthrough.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/fake/fake_system_cursors.h"

namespace nolu {
namespace {

std::string rects_text(const std::vector<ScreenRect>& rects) {
  std::string out;
  for (const ScreenRect& r : rects)
    out += std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ";";
  return out;
}

// The pet window 800x600 at (1000, 50), scale 1.25; records every call.
class RecordingHost : public PassthroughHost {
 public:
  bool pet_exists() const override { return exists; }
  Result<PetWindowGeometry> pet_geometry() const override {
    if (!geometry_error.empty()) return fail(geometry_error);
    return geometry;
  }
  Result<std::pair<double, double>> cursor_position() const override { return cursor; }
  void set_pet_ignores_pointer(bool ignore) override { calls.push_back(ignore ? "ignore" : "take"); }
  Status set_pet_shape(const std::optional<std::vector<ScreenRect>>& rects) override {
    calls.push_back(rects ? "shape " + rects_text(*rects) : "shape full");
    if (shape_fails) return fail("BadWindow");
    return ok_status();
  }
  bool force_update_locked() const override { return locked; }
  void strip_pet_caption() override { calls.push_back("strip caption"); }
  void restore_foreground_window() override { calls.push_back("restore foreground"); }
  void update_native_input_overlay(const std::vector<MainHitRegion>& regions, bool enabled) override {
    calls.push_back("overlay " + std::to_string(regions.size()) + (enabled ? " enabled" : " disabled"));
    overlay_enabled = enabled;
  }
  bool native_input_overlay_enabled() const override { return overlay_enabled; }
  void show_native_input_cursor(std::uint8_t kind) override {
    calls.push_back("cursor " + std::to_string(kind));
  }
  void publish_pet_input(bool ignoring, const std::optional<std::vector<ScreenRect>>& shape) override {
    published_ignoring = ignoring;
    published_shape = shape;
  }
  void write_diagnostic(std::string_view line) override { lines.emplace_back(line); }
  void run_on_main(const std::function<void()>& work) override { work(); }

  bool exists = true;
  PetWindowGeometry geometry{1000, 50, 800, 600, 1.25};
  std::string geometry_error;
  std::pair<double, double> cursor{0, 0};
  bool shape_fails = false;
  bool locked = false;
  bool overlay_enabled = false;
  mutable std::vector<std::string> calls;
  std::vector<std::string> lines;
  bool published_ignoring = false;
  std::optional<std::vector<ScreenRect>> published_shape;
};

MainHitRegion region(double left, double top, double width, double height) {
  return MainHitRegion{.left = left, .top = top, .width = width, .height = height};
}

SetMainHitRegionPayload payload(std::vector<MainHitRegion> regions, std::vector<MainHitRegion> inputs = {},
                                bool native_input = true) {
  SetMainHitRegionPayload p;
  p.regions = std::move(regions);
  p.input_regions = std::move(inputs);
  p.native_input = native_input;
  return p;
}

class Passthrough : public testing::Test {
 protected:
  std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
  MainPassthroughDriver driver{host};
  MainPassthroughState state;
  std::shared_ptr<platform::FakeSystemCursors> cursors = std::make_shared<platform::FakeSystemCursors>();
  CursorOverride override_{cursors};

  // Places the cursor at a page point (physical through the window's origin and scale).
  void cursor_at_page(double x, double y) {
    host->cursor = {host->geometry.inner_x + x * host->geometry.scale,
                    host->geometry.inner_y + y * host->geometry.scale};
  }
  std::vector<std::string> take_calls() { return std::exchange(host->calls, {}); }
};

TEST_F(Passthrough, more_than_512_regions_are_refused_and_change_nothing) {
  ASSERT_TRUE(set_main_hit_region(&driver, state, payload({region(1, 2, 3, 4)})).ok());
  take_calls();
  std::vector<MainHitRegion> many(513, region(0, 0, 10, 10));
  auto refused = set_main_hit_region(&driver, state, payload(many, many));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "视觉区域候选最多 512 块");
  EXPECT_EQ(state.regions, (std::vector<MainHitRegion>{region(1, 2, 3, 4)}));
  EXPECT_TRUE(take_calls().empty()) << "neither the window nor the overlay is touched";

  many.pop_back();
  EXPECT_TRUE(set_main_hit_region(&driver, state, payload(many)).ok());
  EXPECT_EQ(state.regions.size(), 512u);
}

TEST_F(Passthrough, more_than_512_input_regions_are_refused_and_change_nothing) {
  const std::vector<MainHitRegion> ten(10, region(0, 0, 5, 5));
  ASSERT_TRUE(set_main_hit_region(&driver, state, payload({region(1, 2, 3, 4)}, ten)).ok());
  EXPECT_EQ(take_calls().back(), "overlay 10 enabled");
  std::vector<MainHitRegion> inputs(513, region(0, 0, 5, 5));
  auto refused = set_main_hit_region(&driver, state, payload(ten, inputs));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "输入区域最多 512 块");
  EXPECT_EQ(state.regions, (std::vector<MainHitRegion>{region(1, 2, 3, 4)}));
  EXPECT_TRUE(take_calls().empty()) << "neither the window nor the overlay is touched";

  inputs.pop_back();
  ASSERT_TRUE(set_main_hit_region(&driver, state, payload(ten, inputs)).ok());
  EXPECT_EQ(take_calls().back(), "overlay 512 enabled");
  // Left unsent, the input regions are no bound: the overlay keeps what it has.
  auto unsent = payload(ten, std::vector<MainHitRegion>(600, region(0, 0, 5, 5)));
  unsent.update_native_input = false;
  EXPECT_TRUE(set_main_hit_region(&driver, state, unsent).ok());
}

struct ApplyRow {
  const char* name;
  bool force_cursor_ignore;
  std::vector<MainHitRegion> regions;
  std::pair<double, double> cursor_page;
  std::vector<std::string> calls;
  bool ignoring;
};

class ApplyDecision : public Passthrough, public testing::WithParamInterface<ApplyRow> {};

TEST_P(ApplyDecision, shapes_and_decides) {
  const ApplyRow& row = GetParam();
  state.force_cursor_ignore = row.force_cursor_ignore;
  state.regions = row.regions;
  cursor_at_page(row.cursor_page.first, row.cursor_page.second);
  apply_main_passthrough(driver, state);
  EXPECT_EQ(take_calls(), row.calls);
  EXPECT_EQ(state.last_applied_ignore,
            row.ignoring ? LastAppliedIgnore::ignoring : LastAppliedIgnore::not_ignoring);
  EXPECT_EQ(host->published_ignoring, row.ignoring);
}

// The region (page) 100,100 120x80 is physical 125,125 .. 275,225 in the window.
INSTANTIATE_TEST_SUITE_P(Cases, ApplyDecision,
                         testing::Values(ApplyRow{"no_regions_ignores_with_the_whole_window",
                                                  false,
                                                  {},
                                                  {0, 0},
                                                  {"shape full", "ignore", "shape full"},
                                                  true},
                                         ApplyRow{"force_ignore_without_regions_leaves_nothing",
                                                  true,
                                                  {},
                                                  {0, 0},
                                                  {"shape ", "ignore", "shape "},
                                                  true},
                                         ApplyRow{
                                             "force_ignore_cuts_to_the_regions",
                                             true,
                                             {region(100, 100, 120, 80)},
                                             {150, 150},
                                             {"shape 125,125,275,225;", "ignore", "shape 125,125,275,225;"},
                                             true},
                                         ApplyRow{"cursor_on_a_region_takes",
                                                  false,
                                                  {region(100, 100, 120, 80)},
                                                  {150, 150},
                                                  {"shape full", "take", "shape full"},
                                                  false},
                                         ApplyRow{"one_page_pixel_outside_is_inside",
                                                  false,
                                                  {region(100, 100, 120, 80)},
                                                  {99, 150},
                                                  {"shape full", "take", "shape full"},
                                                  false},
                                         ApplyRow{"one_and_a_half_outside_is_outside",
                                                  false,
                                                  {region(100, 100, 120, 80)},
                                                  {98.5, 150},
                                                  {"shape full", "ignore", "shape full"},
                                                  true},
                                         ApplyRow{"far_edge_with_margin",
                                                  false,
                                                  {region(100, 100, 120, 80)},
                                                  {221, 181},
                                                  {"shape full", "take", "shape full"},
                                                  false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Passthrough, scale_two_gives_a_margin_of_two_physical_pixels) {
  host->geometry.scale = 2;
  state.regions = {region(100, 100, 10, 10)};
  host->cursor = {host->geometry.inner_x + 198, host->geometry.inner_y + 210};  // page 99, 105
  apply_main_passthrough(driver, state);
  EXPECT_EQ(state.last_applied_ignore, LastAppliedIgnore::not_ignoring);
  state.last_applied_ignore = LastAppliedIgnore::unknown;
  host->cursor = {host->geometry.inner_x + 197, host->geometry.inner_y + 210};  // page 98.5
  apply_main_passthrough(driver, state);
  EXPECT_EQ(state.last_applied_ignore, LastAppliedIgnore::ignoring);
}

TEST_F(Passthrough, the_hook_cursor_is_used_without_asking) {
  state.regions = {region(100, 100, 120, 80)};
  host->cursor = {-5000, -5000};
  apply_main_passthrough(driver, state, std::pair{1000 + 150 * 1.25, 50 + 150 * 1.25});
  EXPECT_EQ(state.last_applied_ignore, LastAppliedIgnore::not_ignoring);
}

TEST_F(Passthrough, an_unchanged_decision_and_shape_cost_no_window_call) {
  state.force_cursor_ignore = true;
  state.regions = {region(10, 20.5, 100, 50)};
  apply_main_passthrough(driver, state);
  take_calls();
  for (int i = 0; i < 5; ++i) apply_main_passthrough(driver, state);
  // Rects that agree to one decimal are the same shape.
  state.regions = {region(10.01, 20.5, 100, 50)};
  apply_main_passthrough(driver, state);
  state.regions = {region(10.04, 20.5, 100, 50)};
  apply_main_passthrough(driver, state);
  EXPECT_TRUE(take_calls().empty());
  state.regions = {region(10.06, 20.5, 100, 50)};
  apply_main_passthrough(driver, state);
  EXPECT_EQ(take_calls().size(), 1u);
}

TEST(WindowRegionSignature, texts) {
  EXPECT_EQ(window_region_signature({region(10, 20.5, 100, 50)}, true), "10.0,20.5,100.0,50.0;");
  EXPECT_EQ(window_region_signature({region(10, 20.5, 100, 50)}, false), "full");
  EXPECT_EQ(window_region_signature({}, true), "empty");
  EXPECT_EQ(window_region_signature({region(-0.04, 1e3, 0.05, std::nan(""))}, true), "-0.0,1000.0,0.1,NaN;");
}

TEST(WindowShape, rects_are_rounded_outwards_and_cut_to_the_window_without_wrapping) {
  const PetWindowGeometry pet{0, 0, 800, 600, 1.5};
  const double inf = std::numeric_limits<double>::infinity();
  auto shape = window_shape_rects(
      {region(10.2, 0, 20, 10), region(-1e12, -1e12, 3e12, 3e12), region(900, 0, 10, 10), region(0, 0, 0, 10),
       region(std::nan(""), 0, 10, 10), region(-inf, 5, inf, 5), region(0, 0, 1e300, 1e300)},
      pet);
  EXPECT_EQ(rects_text(shape), "15,0,46,15;0,0,800,600;0,0,800,600;");
}

TEST_F(Passthrough, a_failed_shape_is_reported_and_tried_again_at_the_next_apply) {
  state.force_cursor_ignore = true;
  state.regions = {region(0, 0, 10, 10)};
  host->shape_fails = true;
  apply_main_passthrough(driver, state);
  ASSERT_FALSE(host->lines.empty());
  EXPECT_EQ(host->lines.front(), "[hit-shape] apply failed: BadWindow");
  take_calls();
  host->shape_fails = false;
  apply_main_passthrough(driver, state);
  EXPECT_EQ(take_calls(), (std::vector<std::string>{"shape 0,0,13,13;"}));
}

TEST_F(Passthrough, a_shape_that_keeps_failing_is_reported_once_per_outage) {
  state.force_cursor_ignore = true;
  auto failures = [this] {
    return std::count(host->lines.begin(), host->lines.end(), "[hit-shape] apply failed: BadWindow");
  };
  auto drag = [this](int frames) {
    for (int i = 0; i < frames; ++i) {
      state.regions = {region(10.0 + i, 20, 30, 30)};
      apply_main_passthrough(driver, state);
    }
  };
  host->shape_fails = true;
  drag(30);
  EXPECT_EQ(failures(), 1);
  EXPECT_GE(std::count_if(host->calls.begin(), host->calls.end(),
                          [](const std::string& c) { return c.rfind("shape ", 0) == 0; }),
            30)
      << "every frame still tries the shape";
  host->shape_fails = false;
  drag(3);
  host->shape_fails = true;
  drag(5);
  EXPECT_EQ(failures(), 2) << "a new outage is reported again";
}

TEST_F(Passthrough, an_unreadable_window_fails_the_shape_and_skips_the_decision) {
  state.regions = {region(0, 0, 10, 10)};
  host->geometry_error = "window main not found";
  apply_main_passthrough(driver, state);
  EXPECT_EQ(take_calls(), (std::vector<std::string>{"shape full"}));
  EXPECT_EQ(state.last_applied_ignore, LastAppliedIgnore::unknown);
}

TEST_F(Passthrough, without_the_pet_window_regions_are_only_stored) {
  host->exists = false;
  ASSERT_TRUE(set_main_hit_region(&driver, state, payload({region(1, 1, 5, 5)}, {region(1, 1, 5, 5)})).ok());
  EXPECT_EQ(state.regions.size(), 1u);
  EXPECT_TRUE(take_calls().empty());
  ASSERT_TRUE(set_main_hit_region(nullptr, state, payload({}, {}, false)).ok());
  EXPECT_TRUE(state.regions.empty());
}

TEST_F(Passthrough, overlay_update_follows_the_payload_and_the_lock) {
  auto p = payload({region(0, 0, 5, 5)}, {region(0, 0, 5, 5)});
  p.update_native_input = false;
  ASSERT_TRUE(set_main_hit_region(&driver, state, p).ok());
  EXPECT_EQ(std::count_if(host->calls.begin(), host->calls.end(),
                          [](auto& c) { return c.rfind("overlay", 0) == 0; }),
            0);

  take_calls();
  p.update_native_input = true;
  p.window_passthrough = true;
  ASSERT_TRUE(set_main_hit_region(&driver, state, p).ok());
  EXPECT_EQ(take_calls().back(), "overlay 1 disabled");
  EXPECT_TRUE(state.window_passthrough);

  p.window_passthrough = false;
  host->locked = true;
  cursor_at_page(1, 1);
  state.last_applied_ignore = LastAppliedIgnore::unknown;
  ASSERT_TRUE(set_main_hit_region(&driver, state, p).ok());
  EXPECT_EQ(state.last_applied_ignore, LastAppliedIgnore::ignoring) << "the lock ignores even on a region";
  EXPECT_EQ(take_calls().back(), "overlay 1 disabled");
}

TEST_F(Passthrough, the_first_non_empty_regions_strip_the_caption_and_hand_the_focus_back_once) {
  ASSERT_TRUE(set_main_hit_region(&driver, state, payload({})).ok());
  ASSERT_TRUE(set_main_hit_region(&driver, state, payload({region(0, 0, 5, 5)})).ok());
  ASSERT_TRUE(set_main_hit_region(&driver, state, payload({region(0, 0, 6, 6)})).ok());
  const auto calls = take_calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "strip caption"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "restore foreground"), 1);
}

TEST_F(Passthrough, force_cursor_ignore_on_and_off) {
  state.swallow_mouse = true;
  ASSERT_TRUE(set_main_force_cursor_ignore(&driver, override_, state, true).ok());
  ASSERT_TRUE(set_main_force_cursor_ignore(&driver, override_, state, true).ok());
  EXPECT_EQ(host->lines, (std::vector<std::string>(
                             2, "[passthrough] force_cursor_ignore=true (WebView always ignores mouse)")));
  EXPECT_TRUE(state.swallow_mouse);
  EXPECT_TRUE(override_.mouse_hook_started.load());

  set_overlay_cursor(override_, "pointer");
  ASSERT_EQ(cursors->showing(), platform::CursorLook::hand);
  take_calls();
  ASSERT_TRUE(set_main_force_cursor_ignore(&driver, override_, state, false).ok());
  EXPECT_FALSE(state.swallow_mouse);
  EXPECT_EQ(cursors->showing(), std::nullopt);
  // The ignore decision is sent again and the shape is rebuilt in full.
  EXPECT_EQ(take_calls(), (std::vector<std::string>{"shape full", "ignore", "shape full"}));
}

TEST_F(Passthrough, swallow_mouse_only_sets_the_flag) {
  ASSERT_TRUE(set_main_swallow_mouse(state, true).ok());
  EXPECT_TRUE(state.swallow_mouse);
  EXPECT_TRUE(take_calls().empty());
}

TEST_F(Passthrough, page_death_releases_everything_but_force_ignore) {
  ASSERT_TRUE(set_main_force_cursor_ignore(&driver, override_, state, true).ok());
  ASSERT_TRUE(
      set_main_hit_region(&driver, state, payload({region(0, 0, 50, 50)}, {region(0, 0, 50, 50)})).ok());
  ASSERT_TRUE(set_main_swallow_mouse(state, true).ok());
  set_overlay_cursor(override_, "pointer");
  take_calls();
  host->lines.clear();

  EXPECT_TRUE(release_main_pointer(driver, override_, state));
  EXPECT_TRUE(state.regions.empty());
  EXPECT_FALSE(state.swallow_mouse);
  EXPECT_FALSE(state.window_passthrough);
  EXPECT_TRUE(state.force_cursor_ignore);
  EXPECT_FALSE(host->overlay_enabled);
  EXPECT_EQ(cursors->showing(), std::nullopt);
  EXPECT_EQ(host->published_shape, std::optional<std::vector<ScreenRect>>(std::vector<ScreenRect>{}));
  EXPECT_TRUE(host->published_ignoring);
  EXPECT_EQ(host->lines, (std::vector<std::string>{"[passthrough] main page gone: pointer released"}));

  host->lines.clear();
  EXPECT_FALSE(release_main_pointer(driver, override_, state)) << "nothing left to release";
  EXPECT_TRUE(host->lines.empty());
}

// A host whose main thread is a thread of its own, which runs what it is given in turn.
class MainThreadHost : public RecordingHost {
 public:
  MainThreadHost() : main_([this] { loop(); }) {}
  ~MainThreadHost() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    main_.join();
  }

  void run_on_main(const std::function<void()>& work) override {
    if (std::this_thread::get_id() == main_.get_id()) return work();
    std::promise<void> done;
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back([&] {
        work();
        done.set_value();
      });
    }
    wake_.notify_all();
    done.get_future().wait();
  }
  void set_pet_ignores_pointer(bool ignore) override {
    note_thread();
    RecordingHost::set_pet_ignores_pointer(ignore);
  }
  Status set_pet_shape(const std::optional<std::vector<ScreenRect>>& rects) override {
    note_thread();
    return RecordingHost::set_pet_shape(rects);
  }

  std::atomic<int> window_calls_off_main{0};

 private:
  void note_thread() {
    if (std::this_thread::get_id() != main_.get_id()) ++window_calls_off_main;
  }
  void loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (tasks_.empty()) return;
      std::function<void()> task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::thread main_;  // last: it runs on the members above
};

TEST(PassthroughThreads, applies_asked_for_on_other_threads_run_on_the_main_thread_and_are_awaited) {
  auto host = std::make_shared<MainThreadHost>();
  MainPassthroughDriver driver{host};
  MainPassthroughState state;
  state.force_cursor_ignore = true;
  // Opening windows on the worker pool while the page changes the regions.
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        {
          std::lock_guard lock(state.mutex);
          state.regions = {region(t * 100 + i, 0, 10, 10)};
        }
        apply_main_passthrough(driver, state);
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(host->window_calls_off_main.load(), 0);

  {
    std::lock_guard lock(state.mutex);
    state.regions = {region(500, 0, 10, 10)};
  }
  std::thread([&] { apply_main_passthrough(driver, state); }).join();
  ASSERT_FALSE(host->calls.empty());
  EXPECT_EQ(host->calls.back(), "shape 625,0,638,13;") << "the apply had reached the window when it returned";
  EXPECT_EQ(host->window_calls_off_main.load(), 0);
}

}  // namespace
}  // namespace nolu
