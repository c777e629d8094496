#pragma once

#include <memory>
#include <string>

#include "base/resource_table.h"
#include "fake_http.h"
#include "updater/updater_runtime.h"

namespace nolu::updater::testing_support {

/// An updater runtime as the program makes it, over a scripted transport;
/// documents "main" and "panel" (generation 1) hold resource tables.
struct FakeRuntime {
  FakeHttp http;
  DocumentResources documents;
  UpdaterRuntime runtime;

  explicit FakeRuntime(std::vector<std::string> endpoints = {"https://u.example/m.json"},
                       std::optional<WindowsConfig> windows = WindowsConfig{}) {
    Config config;
    for (const auto& endpoint : endpoints) config.endpoints.push_back(url(endpoint));
    config.pubkey = "key";
    config.windows = std::move(windows);
    runtime.state =
        std::make_shared<const UpdaterState>(make_updater_state(updater_builder_defaults(), config));
    runtime.app.app_name = "Nolu Moxle";
    runtime.app.current_version = parse_version("1.0.4").value();
    runtime.app.program_args = {"/opt/nolu/NoluMoxle", "--installer-locale=en"};
    runtime.app.main_thread_runner = [](std::function<void()> task) {
      task();
      return ok_status();
    };
    runtime.app.before_exit = [] {};
    runtime.executable = std::filesystem::path("/opt/nolu/NoluMoxle");
    runtime.check.http_get = http.get();
    runtime.resources = [this](const CallingDocument& caller) {
      return documents.table(caller.window_label, caller.document);
    };
    documents.begin_document("main", 1);
    documents.begin_document("panel", 1);
  }

  std::shared_ptr<const Update> kept(const std::string& label, const nlohmann::json& reply) {
    auto table = documents.table(label, 1);
    if (!table || !reply.is_object()) return nullptr;
    auto found = table->get<Update>(reply["rid"].get<ResourceId>());
    return found ? found.value() : nullptr;
  }
};

inline const CallingDocument kMain{"main", 1};
inline const CallingDocument kPanel{"panel", 1};

}  // namespace nolu::updater::testing_support
