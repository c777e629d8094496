#include "lib/autostart/elevated_autostart.h"

#include <array>
#include <string_view>

#include "lib/autostart/task_definition.h"

namespace nolu {
namespace {

std::string_view trim_space(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\v\f";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// How schtasks says that the task was not there, in English, in Chinese and by its code.
constexpr std::array<std::string_view, 4> kTaskMissingTexts{
    "ERROR: The system cannot find the file specified", "cannot find the file", "找不到", "0x80070002"};

bool reports_missing_task(const ToolRun& run) {
  const std::string text = utf8_lossy(run.err) + utf8_lossy(run.out);
  for (std::string_view needle : kTaskMissingTexts) {
    if (text.find(needle) != std::string::npos) return true;
  }
  return false;
}

Result<ToolRun> run_schtasks(const AutostartServices& services, const std::vector<std::string>& args) {
  auto run = services.run_tool("schtasks", args);
  if (!run) return fail("schtasks spawn failed: " + run.error());
  return run;
}

bool is_valid_utf8(const std::string& text) { return utf16le_from_utf8(text).has_value(); }

Status create_task(const AutostartServices& services, const ElevatedAutostartNames& names) {
  auto executable = services.executable();
  if (!executable) return fail("current_exe failed: " + executable.error());
  const std::string command = executable.value().string();
  if (!is_valid_utf8(command)) return fail("exe path is not valid UTF-8");
  auto bytes = task_definition_file(names.description, command);
  if (!bytes) return fail("exe path is not valid UTF-8");
  auto file = services.write_task_file(*bytes);
  if (!file) return fail("write task xml failed: " + file.error());
  const std::string file_path = file.value().string();
  if (!is_valid_utf8(file_path)) {
    services.remove_task_file(file.value());
    return fail("temp xml path is not valid UTF-8");
  }
  auto run = run_schtasks(services, {"/Create", "/F", "/TN", names.task_name, "/XML", file_path});
  services.remove_task_file(file.value());
  if (!run) return fail(run.error());
  if (run.value().exit_code != 0)
    return fail(describe_command_failure("schtasks create failed", run.value()));
  return ok_status();
}

Status delete_task(const AutostartServices& services, const ElevatedAutostartNames& names) {
  auto run = run_schtasks(services, {"/Delete", "/F", "/TN", names.task_name});
  if (!run) return fail(run.error());
  if (run.value().exit_code == 0 || reports_missing_task(run.value())) return ok_status();
  auto still_there = query_elevated_autostart_task(services);
  if (!still_there) return fail(still_there.error());
  if (still_there.value()) return fail(describe_command_failure("schtasks delete failed", run.value()));
  return ok_status();
}

}  // namespace

const std::vector<std::string> kLegacyRunValues = {"nolumoxle", "NoluMoxle", "NoluMoxleGlobal", "Nolu Moxle",
                                                   "Nolu Moxle Global"};

std::string describe_command_failure(const std::string& prefix, const ToolRun& run) {
  return prefix + " (exit=" + std::to_string(run.exit_code) +
         "): " + std::string(trim_space(utf8_lossy(run.err))) + " " +
         std::string(trim_space(utf8_lossy(run.out)));
}

Result<bool> query_elevated_autostart_task(const AutostartServices& services) {
  const ElevatedAutostartNames names = elevated_autostart_names(services.identifier);
  auto run = run_schtasks(services, {"/Query", "/TN", names.task_name, "/FO", "LIST"});
  if (!run) return fail(run.error());
  return run.value().exit_code == 0;
}

Status set_elevated_autostart(const AutostartServices& services, bool enabled) {
  // Whatever the reg runs answer, the switch goes on.
  for (const std::string& value : kLegacyRunValues)
    (void)services.run_tool("reg", {"delete", kRunKey, "/v", value, "/f"});
  const ElevatedAutostartNames names = elevated_autostart_names(services.identifier);
  return enabled ? create_task(services, names) : delete_task(services, names);
}

}  // namespace nolu
