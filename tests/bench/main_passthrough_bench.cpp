// Main-thread cost of one apply_main_passthrough as the input hook asks for
// it on every mouse move, with a host that does nothing (the X calls are
// counted by tools/measure_passthrough.sh, not timed here).
#include <benchmark/benchmark.h>

#include <memory>

#include "lib/input/main_passthrough.h"

namespace nolu {
namespace {

class QuietHost : public PassthroughHost {
 public:
  bool pet_exists() const override { return true; }
  Result<PetWindowGeometry> pet_geometry() const override { return PetWindowGeometry{0, 0, 1920, 1080, 1}; }
  Result<std::pair<double, double>> cursor_position() const override { return std::pair{0.0, 0.0}; }
  void set_pet_ignores_pointer(bool) override {}
  Status set_pet_shape(const std::optional<std::vector<ScreenRect>>&) override { return ok_status(); }
  bool force_update_locked() const override { return false; }
  void strip_pet_caption() override {}
  void restore_foreground_window() override {}
  void update_native_input_overlay(const std::vector<MainHitRegion>&, bool) override {}
  bool native_input_overlay_enabled() const override { return false; }
  void show_native_input_cursor(std::uint8_t) override {}
  void publish_pet_input(bool, const std::optional<std::vector<ScreenRect>>&) override {}
  void write_diagnostic(std::string_view) override {}
  void run_on_main(const std::function<void()>& work) override { work(); }
};

// ARG: the number of hit regions (the page sends a handful; 512 at most).
void set_up(MainPassthroughState& state, int count, bool force_ignore) {
  std::lock_guard lock(state.mutex);
  state.regions.clear();
  for (int i = 0; i < count; ++i)
    state.regions.push_back(
        MainHitRegion{.left = 10.0 * i, .top = 500, .width = 8, .height = 80, .member_id = {}});
  state.force_cursor_ignore = force_ignore;
}

// The cursor moves without leaving or entering a region: nothing to apply.
void BM_apply_unchanged(benchmark::State& bench) {
  MainPassthroughDriver driver(std::make_shared<QuietHost>());
  MainPassthroughState state;
  set_up(state, static_cast<int>(bench.range(0)), bench.range(1) != 0);
  double x = 0;
  for (auto _ : bench) {
    x = x > 1900 ? 0 : x + 1;
    apply_main_passthrough(driver, state, std::pair{x, 10.0});
  }
}
BENCHMARK(BM_apply_unchanged)->ArgsProduct({{4, 512}, {0, 1}});

// Every move crosses a region's edge: click-through flips and the shape is re-applied.
void BM_apply_flipping(benchmark::State& bench) {
  MainPassthroughDriver driver(std::make_shared<QuietHost>());
  MainPassthroughState state;
  set_up(state, static_cast<int>(bench.range(0)), false);
  bool inside = false;
  for (auto _ : bench) {
    inside = !inside;
    apply_main_passthrough(driver, state, std::pair{inside ? 2.0 : 5.0, inside ? 520.0 : 10.0});
  }
}
BENCHMARK(BM_apply_flipping)->Arg(4)->Arg(512);

}  // namespace
}  // namespace nolu
