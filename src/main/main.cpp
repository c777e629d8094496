#include <sys/prctl.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "lib/core/startup.h"

namespace {

// The installer starts the file it verified through its descriptor, and the
// kernel then names the process after the descriptor's number ("3"); process
// lists and pgrep should see the program's own file name.
void name_process_after_its_file() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return;
  const std::string name = exe.filename().string().substr(0, 15);
  if (!name.empty()) ::prctl(PR_SET_NAME, name.c_str(), 0, 0, 0);
}

}  // namespace

int main(int argc, char** argv) {
  name_process_after_its_file();
  return nolu::run(argc, argv);
}
