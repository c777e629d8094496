#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "lib/commands/command_dispatcher.h"
#include "lib/windows/fake_desk.h"

namespace nolu::testing_support {

struct LoggedRecord {
  LogLevel level;
  std::string target;
  std::string message;
};

/// A context that serves the records and the worker pool only, as the
/// installer and the uninstaller do; asynchronous tasks wait in a queue until
/// the test runs them.
class FakeRecordsContext : public CommandContext {
 public:
  void run_async(std::function<void()> task) override { tasks.push_back(std::move(task)); }
  std::shared_ptr<void> find_state(std::type_index type) const override {
    auto found = states.find(type);
    return found == states.end() ? nullptr : found->second;
  }

  template <class T>
  std::shared_ptr<T> manage() {
    auto record = std::make_shared<T>();
    states[std::type_index(typeid(T))] = record;
    return record;
  }

  /// Runs the queued tasks in order; returns how many ran.
  std::size_t run_tasks() {
    std::size_t ran = 0;
    while (!tasks.empty()) {
      auto task = std::move(tasks.front());
      tasks.pop_front();
      task();
      ++ran;
    }
    return ran;
  }

  std::deque<std::function<void()>> tasks;
  std::map<std::type_index, std::shared_ptr<void>> states;
};

/// A context that serves every area, as the companion does; its services are plain fields.
class FakeCommandContext : public FakeRecordsContext,
                           public ProgramContext,
                           public WindowContext,
                           public AutostartContext,
                           public DiagnosticsContext {
 public:
  std::string app_identifier() const override { return identifier; }
  std::vector<std::string> process_arguments() const override { return arguments; }
  std::optional<std::string> environment_variable(const std::string& name) const override {
    auto found = environment.find(name);
    if (found == environment.end()) return std::nullopt;
    return found->second;
  }
  void write_log(LogLevel level, std::string_view target, std::string_view message) override {
    if (log_fault) throw std::runtime_error(*log_fault);
    logged.push_back({level, std::string(target), std::string(message)});
  }
  void exit_app(int code) override { exit_codes.push_back(code); }
  Desk& desk() override { return fake_desk; }
  std::optional<MonitorAreas> monitor_nearest_point(std::int32_t x, std::int32_t y) const override {
    asked_points.emplace_back(x, y);
    return monitor;
  }
  AutostartServices autostart_services() const override { return autostart; }
  BootProbes boot_probes() const override { return probes; }

  std::string identifier = "com.fendral.nolumoxle.global";
  std::vector<std::string> arguments = {"/opt/nolu/NoluMoxle.exe"};
  std::map<std::string, std::string> environment;
  std::vector<LoggedRecord> logged;
  std::optional<std::string> log_fault;
  std::optional<MonitorAreas> monitor;
  mutable std::vector<std::pair<std::int32_t, std::int32_t>> asked_points;
  std::vector<int> exit_codes;
  AutostartServices autostart;
  BootProbes probes;
  FakeDesk fake_desk = FakeDesk::with_pet_window();
};

/// What a call was answered with; `answers` counts every answer the sink saw.
struct Answer {
  int answers = 0;
  bool ok = false;
  nlohmann::ordered_json value;
};

inline framework::Responder recording_responder(const std::shared_ptr<Answer>& answer) {
  return framework::Responder([answer](bool ok, nlohmann::ordered_json value) {
    ++answer->answers;
    answer->ok = ok;
    answer->value = std::move(value);
  });
}

}  // namespace nolu::testing_support
