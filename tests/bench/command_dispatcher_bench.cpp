#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "base/strict_json.h"
#include "lib/commands/command_dispatcher.h"
#include "lib/windows/fake_desk.h"

namespace nolu {
namespace {

// Answers what the measured commands ask for and nothing else: the records
// and the window area.
class BenchContext : public CommandContext, public WindowContext {
 public:
  void run_async(std::function<void()> task) override { task(); }
  std::shared_ptr<void> find_state(std::type_index) const override { return nullptr; }
  Desk& desk() override { return desk_; }
  std::optional<MonitorAreas> monitor_nearest_point(std::int32_t, std::int32_t) const override {
    return MonitorAreas{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}};
  }

 private:
  testing_support::FakeDesk desk_ = testing_support::FakeDesk::with_pet_window();
};

// One whole call as the framework makes it: responder, name lookup, argument
// reading, handler, answer.
void run_calls(benchmark::State& state, const char* command, const char* args_text) {
  auto dispatch = make_command_dispatcher(std::make_shared<BenchContext>());
  const framework::Invocation invocation{"main", command, strict_json::parse(args_text).value()};
  bool last_ok = false;
  for (auto _ : state) {
    framework::Responder responder([&last_ok](bool ok, nlohmann::ordered_json value) {
      last_ok = ok;
      benchmark::DoNotOptimize(value);
    });
    dispatch(invocation, responder);
  }
  state.SetLabel(last_ok ? "answered" : "refused");
}

void BM_TaskbarInsetsAtPoint_ObjectPayload(benchmark::State& state) {
  run_calls(state, "get_taskbar_insets_at_point", R"({"payload": {"x": 100, "y": 200}})");
}
BENCHMARK(BM_TaskbarInsetsAtPoint_ObjectPayload);

void BM_TaskbarInsetsAtPoint_ArrayPayload(benchmark::State& state) {
  run_calls(state, "get_taskbar_insets_at_point", R"({"payload": [100, 200]})");
}
BENCHMARK(BM_TaskbarInsetsAtPoint_ArrayPayload);

// Reading a five-field record with a list of regions, the pet page's most frequent call.
void BM_SetMainHitRegion_EightRegions(benchmark::State& state) {
  run_calls(state, "set_main_hit_region",
            R"({"payload": {"regions": [[0,0,10,10],[10,0,10,10],[20,0,10,10],[30,0,10,10],
                [40,0,10,10],[50,0,10,10],[60,0,10,10],[70,0,10,10,7]], "updateNativeInput": true}})");
}
BENCHMARK(BM_SetMainHitRegion_EightRegions);

void BM_UnknownCommand(benchmark::State& state) { run_calls(state, "get_taskbar_insets_at_pointer", "{}"); }
BENCHMARK(BM_UnknownCommand);

// The strict parse of the argument text, which the framework does before dispatching.
void BM_StrictParse_RecordArguments(benchmark::State& state) {
  const std::string text =
      R"({"payload": {"alwaysOnTop": true, "position": "bottomRight", "applyPosition": true}})";
  for (auto _ : state) benchmark::DoNotOptimize(strict_json::parse(text));
}
BENCHMARK(BM_StrictParse_RecordArguments);

}  // namespace
}  // namespace nolu
