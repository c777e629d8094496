#include "system_tools/schtasks_tool.h"

#include <sys/stat.h>

#include "framework/plugins/plugin_rules.h"
#include "lib/storage/local_file_read.h"
#include "system_tools/task_xml_reader.h"
#include "system_tools/tool_arguments.h"

namespace nolu {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxTaskFileSize = 1024 * 1024;
constexpr std::string_view kUsage = "Type \"SCHTASKS /?\" for usage.\n";
constexpr std::string_view kTaskMissing = "ERROR: The system cannot find the file specified.\n";

ToolOutcome failure(std::string text) { return {1, "", std::move(text)}; }

ToolOutcome invalid(std::string_view detail) {
  return failure("ERROR: Invalid syntax. " + std::string(detail) + "\n" + std::string(kUsage));
}

// Escaping of a string value of a desktop entry.
std::string desktop_string(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else
      out += c;
  }
  return out;
}

std::string display_name(std::string_view task_name) {
  std::string name(task_name);
  while (!name.empty() && name.front() == '\\') name.erase(name.begin());
  return name;
}

bool entry_exists(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

struct Request {
  std::string operation;  // "create", "query" or "delete"
  std::optional<std::string> task_name, xml_file, format;
  bool force = false;
};

std::optional<ToolOutcome> read_request(const std::vector<std::string>& args, Request& request) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value_of = [&](std::optional<std::string>& slot) -> std::optional<ToolOutcome> {
      if (i + 1 >= args.size()) return invalid("Value expected for '" + arg + "'.");
      slot = args[++i];
      return std::nullopt;
    };
    std::optional<ToolOutcome> problem;
    if (switch_is(arg, "/Create") || switch_is(arg, "/Query") || switch_is(arg, "/Delete")) {
      if (!request.operation.empty()) return invalid("Only one operation may be given.");
      request.operation = ascii_lower(arg.substr(1));
    } else if (switch_is(arg, "/TN")) {
      problem = value_of(request.task_name);
    } else if (switch_is(arg, "/XML")) {
      problem = value_of(request.xml_file);
    } else if (switch_is(arg, "/FO")) {
      problem = value_of(request.format);
    } else if (switch_is(arg, "/F")) {
      request.force = true;
    } else {
      return failure("ERROR: Invalid argument/option - '" + arg + "'.\n" + std::string(kUsage));
    }
    if (problem) return problem;
  }
  if (request.operation.empty()) return invalid("An operation (/Create, /Query or /Delete) is required.");
  if (!request.task_name) return invalid("Mandatory option '/TN' is missing.");
  const bool create = request.operation == "create";
  if (create != request.xml_file.has_value())
    return create ? invalid("Mandatory option '/XML' is missing.")
                  : invalid("'/XML' belongs to /Create only.");
  if (request.format && (request.operation != "query" || ascii_lower(*request.format) != "list"))
    return invalid("Only /Query takes /FO, and only with LIST.");
  return std::nullopt;
}

ToolOutcome create_task(const Request& request, const fs::path& entry) {
  LocalFileRead file = read_local_file(*request.xml_file, kMaxTaskFileSize);
  if (file.state == LocalFileState::missing) return failure(std::string(kTaskMissing));
  if (file.state != LocalFileState::read)
    return failure("ERROR: Cannot read the task XML " + *request.xml_file + ".\n");
  auto definition = read_task_definition(file.content);
  if (!definition) return failure("ERROR: " + definition.error() + ".\n");
  if (!request.force && entry_exists(entry))
    return failure("ERROR: Cannot create a file when that file already exists.\n");
  const std::string text =
      task_autostart_entry(*request.task_name, definition.value().description, definition.value().command,
                           definition.value().logon_delay_seconds);
  if (Status written = framework::write_autostart_entry(entry.string(), text); !written)
    return failure("ERROR: " + written.error() + "\n");
  return {0,
          "SUCCESS: The scheduled task \"" + display_name(*request.task_name) +
              "\" has successfully been created.\n",
          ""};
}

ToolOutcome query_task(const Request& request, const fs::path& entry, const std::string& host_name) {
  if (!entry_exists(entry)) return failure(std::string(kTaskMissing));
  const std::string name = display_name(*request.task_name);
  const std::size_t last = name.rfind('\\');
  const std::string folder = last == std::string::npos ? "\\" : "\\" + name.substr(0, last);
  return {0,
          "\nFolder: " + folder + "\nHostName:      " + host_name + "\nTaskName:      \\" + name +
              "\nNext Run Time: N/A\nStatus:        Ready\nLogon Mode:    Interactive only\n\n",
          ""};
}

ToolOutcome delete_task(const Request& request, const fs::path& entry) {
  if (!request.force) return invalid("This tool never asks for a confirmation: give /F.");
  if (!entry_exists(entry)) return failure(std::string(kTaskMissing));
  if (Status removed = framework::remove_autostart_entry(entry.string()); !removed)
    return failure("ERROR: " + removed.error() + "\n");
  return {
      0,
      "SUCCESS: The scheduled task \"" + display_name(*request.task_name) + "\" was successfully deleted.\n",
      ""};
}

}  // namespace

std::optional<std::string> task_entry_file_name(std::string_view task_name) {
  while (!task_name.empty() && task_name.front() == '\\') task_name.remove_prefix(1);
  if (task_name.empty() || task_name.find('/') != std::string_view::npos) return std::nullopt;
  std::string file;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = task_name.find('\\', start);
    const std::string_view part = task_name.substr(start, end == std::string_view::npos ? end : end - start);
    if (part.empty() || part == "." || part == "..") return std::nullopt;
    for (char c : part) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::nullopt;
    }
    if (!file.empty()) file += '-';
    file += ascii_lower(part);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return file + ".desktop";
}

std::string task_autostart_entry(std::string_view task_name, std::string_view description,
                                 std::string_view command, std::optional<long> delay_seconds) {
  std::string entry =
      "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" + desktop_string(display_name(task_name)) +
      "\n";
  if (!description.empty()) entry += "Comment=" + desktop_string(description) + "\n";
  entry +=
      "Exec=" + framework::desktop_exec_quote(command) + "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
  if (delay_seconds) entry += "X-GNOME-Autostart-Delay=" + std::to_string(*delay_seconds) + "\n";
  return entry;
}

ToolOutcome run_schtasks_tool(const std::vector<std::string>& args, const fs::path& autostart_folder,
                              const std::string& host_name) {
  Request request;
  if (auto problem = read_request(args, request)) return *problem;
  auto file_name = task_entry_file_name(*request.task_name);
  if (!file_name)
    return failure("ERROR: The filename, directory name, or volume label syntax is incorrect: " +
                   *request.task_name + "\n");
  const fs::path entry = autostart_folder / *file_name;
  if (request.operation == "create") return create_task(request, entry);
  if (request.operation == "query") return query_task(request, entry, host_name);
  return delete_task(request, entry);
}

}  // namespace nolu
