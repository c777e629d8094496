#include "diagnostics/boot_record.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "lib/commands/command_dispatcher.h"
#include "lib/commands/fake_command_context.h"

namespace nolu {
namespace {

using nlohmann::json;
using testing_support::Answer;
using testing_support::FakeCommandContext;
using testing_support::recording_responder;

BootProbes full_probes() {
  BootProbes probes;
  probes.os_name = [] { return std::string("Linux"); };
  probes.os_version = [] { return std::string("6.1.0"); };
  probes.webview_version = [] { return std::optional<std::string>("102.0.5005.177"); };
  probes.preferred_language = [] { return std::optional<std::string>("de-DE"); };
  probes.default_browser = [](std::string_view scheme) -> std::optional<std::string> {
    if (scheme == "http") return "Firefox ESR";
    return std::nullopt;
  };
  probes.system_arch = [] { return std::string("x64"); };
  probes.cpu = [] { return CpuFacts{"Test CPU", 4, 8}; };
  probes.memory = [] { return std::optional<MemoryFacts>(MemoryFacts{15935, 7967}); };
  probes.gpus = [] {
    return std::optional<std::vector<GpuFacts>>(
        {GpuFacts{"GA102 [GeForce RTX 3080]", "NVIDIA", "nvidia 535", 10240, false},
         GpuFacts{"", "unknown", std::nullopt, 0, true}});
  };
  probes.display_names = [] {
    return std::optional<std::vector<DisplayName>>(
        {DisplayName{"DP-1", "DELL U2720Q"}, DisplayName{"HDMI-1", ""}});
  };
  return probes;
}

TEST(BootRecord, every_object_lists_its_keys_in_ascending_byte_order) {
  EXPECT_EQ(
      collect_boot_diagnostics(full_probes()).dump(),
      R"({"cpu":{"logical_cores":8,"model":"Test CPU","physical_cores":4},)"
      R"("display_names":[{"device_name":"DP-1","name":"DELL U2720Q"}],)"
      R"("gpus":[{"active_renderer":null,"dedicated_vram_mib":10240,"driver":"nvidia 535","index":1,)"
      R"("name":"GA102 [GeForce RTX 3080]","software":false,"source":"drm_enumeration","vendor":"NVIDIA"},)"
      R"({"active_renderer":null,"dedicated_vram_mib":0,"driver":null,"index":2,"name":"","software":true,)"
      R"("source":"drm_enumeration","vendor":"unknown"}],)"
      R"("memory":{"available_mib":7967,"total_mib":15935},)"
      R"("runtime":{"webview_version":"102.0.5005.177"},)"
      R"("system":{"default_browser_http":"Firefox ESR","default_browser_https":null,"os":"Linux",)"
      R"("preferred_language":"de-DE","process_arch":"x64","system_arch":"x64","version":"6.1.0"}})");
}

TEST(BootRecord, probes_that_find_nothing_leave_their_fields_null) {
  BootProbes probes = full_probes();
  probes.webview_version = [] { return std::optional<std::string>(); };
  probes.preferred_language = [] { return std::optional<std::string>(); };
  probes.default_browser = [](std::string_view) { return std::optional<std::string>(); };
  probes.cpu = [] { return CpuFacts{}; };
  probes.memory = [] { return std::optional<MemoryFacts>(); };
  probes.gpus = [] { return std::optional<std::vector<GpuFacts>>(); };
  probes.display_names = [] { return std::optional<std::vector<DisplayName>>(std::vector<DisplayName>{}); };
  const json record = collect_boot_diagnostics(probes);
  EXPECT_EQ(record["cpu"].dump(), R"({"logical_cores":null,"model":null,"physical_cores":null})");
  EXPECT_EQ(record["memory"].dump(), R"({"available_mib":null,"total_mib":null})");
  EXPECT_EQ(record["gpus"], nullptr);
  EXPECT_EQ(record["display_names"], json::array()) << "monitors without names: an empty list, not null";
  EXPECT_EQ(record["runtime"]["webview_version"], nullptr);
  EXPECT_EQ(record["system"]["preferred_language"], nullptr);
  EXPECT_EQ(record["system"]["default_browser_http"], nullptr);
  EXPECT_EQ(record["system"]["os"], "Linux");

  probes.display_names = [] { return std::optional<std::vector<DisplayName>>(); };
  EXPECT_EQ(collect_boot_diagnostics(probes)["display_names"], nullptr);
}

class BootCommand : public testing::Test {
 protected:
  std::shared_ptr<Answer> call() {
    auto answer = std::make_shared<Answer>();
    dispatcher(framework::Invocation{"main", "get_boot_diagnostics", json::object()},
               recording_responder(answer));
    EXPECT_EQ(answer->answers, 0) << "answered before its task ran";
    context->run_tasks();
    return answer;
  }
  std::shared_ptr<FakeCommandContext> context = std::make_shared<FakeCommandContext>();
  framework::CommandDispatcher dispatcher = make_command_dispatcher(context);
};

TEST_F(BootCommand, answers_the_record_from_its_task) {
  context->probes = full_probes();
  auto answer = call();
  EXPECT_TRUE(answer->ok);
  EXPECT_EQ(answer->value, collect_boot_diagnostics(full_probes()));
}

TEST_F(BootCommand, a_probe_that_throws_fails_the_command_and_the_program_goes_on) {
  context->probes = full_probes();
  context->probes.gpus = []() -> std::optional<std::vector<GpuFacts>> {
    throw std::runtime_error("driver fault");
  };
  auto failed = call();
  EXPECT_FALSE(failed->ok);
  EXPECT_EQ(failed->value, "diagnostics_worker_failed");

  context->probes = full_probes();
  EXPECT_TRUE(call()->ok) << "a later call collects again";
}

}  // namespace
}  // namespace nolu
