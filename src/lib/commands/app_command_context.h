#pragma once

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "framework/application.h"
#include "lib/commands/command_dispatcher.h"

namespace nolu {

/// The commands' services on the running application.
class AppCommandContext : public CommandContext {
 public:
  explicit AppCommandContext(framework::AppHandle app);

  void run_async(std::function<void()> task) override;
  std::shared_ptr<void> find_state(std::type_index type) const override;
  std::string app_identifier() const override;
  std::vector<std::string> process_arguments() const override;
  std::optional<std::string> environment_variable(const std::string& name) const override;
  void write_log(LogLevel level, std::string_view target, std::string_view message) override;
  std::optional<MonitorAreas> monitor_nearest_point(std::int32_t x, std::int32_t y) const override;
  void exit_app(int code) override;

  /// Makes a managed record injectable into commands.
  void share_state(std::type_index type, std::shared_ptr<void> record);

 private:
  framework::AppHandle app_;
  mutable std::mutex states_mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

/// Manages `record` with the application (the first record of a type stays)
/// and shares the kept one with the commands; returns the kept record.
template <class T>
std::shared_ptr<T> manage_command_state(const framework::AppHandle& app, AppCommandContext& commands,
                                        std::shared_ptr<T> record) {
  app.manage(std::move(record));
  std::shared_ptr<T> kept = app.state<T>();
  commands.share_state(std::type_index(typeid(T)), kept);
  return kept;
}

/// Ends the program in order: the system cursors are given back, the log is
/// written out, then the event loop ends with `code`.
void exit_companion(const framework::AppHandle& app, int code);

}  // namespace nolu
