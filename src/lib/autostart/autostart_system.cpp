#include "lib/autostart/autostart_system.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "framework/plugins/instance_folder.h"
#include "lib/core/child_program.h"

namespace nolu {
namespace {

namespace fs = std::filesystem;

std::string system_text(int error) { return std::generic_category().message(error); }

struct RecordedExecutable {
  std::mutex mutex;
  std::optional<Result<fs::path>> path;
};

RecordedExecutable& recorded() {
  static RecordedExecutable record;
  return record;
}

Status write_all(int fd, const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(system_text(errno));
    written += static_cast<std::size_t>(n);
  }
  return ok_status();
}

}  // namespace

Result<fs::path> read_running_executable() {
  std::error_code error;
  fs::path path = fs::canonical("/proc/self/exe", error);
  if (error) return fail(error.message());
  constexpr std::string_view kGone = " (deleted)";
  const std::string text = path.string();
  if (text.size() >= kGone.size() && text.compare(text.size() - kGone.size(), kGone.size(), kGone) == 0)
    return fail("the program's file was replaced or removed: " + text);
  return path;
}

void record_executable_at_start() {
  RecordedExecutable& record = recorded();
  std::lock_guard lock(record.mutex);
  if (!record.path) record.path = read_running_executable();
}

Result<fs::path> executable_recorded_at_start() {
  RecordedExecutable& record = recorded();
  std::lock_guard lock(record.mutex);
  if (!record.path) return fail("the program's path was not recorded at start");
  return *record.path;
}

fs::path private_temp_folder_path(const char* temp_dir, unsigned uid) {
  std::string temp = temp_dir && temp_dir[0] == '/' ? temp_dir : "/tmp";
  while (temp.size() > 1 && temp.back() == '/') temp.pop_back();
  return fs::path(temp) / ("nolumoxle-" + std::to_string(uid));
}

Result<fs::path> write_private_task_file(const fs::path& folder, const std::string& bytes, long pid) {
  auto opened = framework::open_instance_folder({folder.string(), /*create=*/true}, ::getuid());
  if (!opened) return fail(opened.error());
  const int folder_fd = opened.value().get();
  const std::string name = "nolumoxle-elevated-autostart-" + std::to_string(pid) + ".xml";
  // The folder is ours alone, so a file of that name is a leftover of an earlier run of this id.
  (void)::unlinkat(folder_fd, name.c_str(), 0);
  UniqueFd file(
      ::openat(folder_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file) return fail(system_text(errno));
  if (Status written = write_all(file.get(), bytes); !written) {
    (void)::unlinkat(folder_fd, name.c_str(), 0);
    return fail(written.error());
  }
  return folder / name;
}

AutostartServices system_autostart_services(const std::string& identifier) {
  AutostartServices services;
  services.identifier = identifier;
  services.executable = executable_recorded_at_start;
  services.run_tool = [](const std::string& tool, const std::vector<std::string>& args) -> Result<ToolRun> {
    auto executable = executable_recorded_at_start();
    if (!executable) return fail(executable.error());
    return run_child_program(executable.value().parent_path() / tool, args, kToolRunLimit);
  };
  services.write_task_file = [](const std::string& bytes) {
    return write_private_task_file(private_temp_folder_path(std::getenv("TMPDIR"), ::getuid()), bytes,
                                   ::getpid());
  };
  services.remove_task_file = [](const fs::path& path) { (void)::unlink(path.c_str()); };
  return services;
}

}  // namespace nolu
