// The installer a forced update starts in the whole-program tests: it writes
// its arguments and its file's mode at once, and 5 s later whether the
// program that started it still runs, to $NOLU_TEST_INSTALLER_LOG (JSON lines).
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

std::string json_text(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

void append(const char* path, const std::string& line) {
  std::ofstream out(path, std::ios::app);
  out << line << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  const char* log = std::getenv("NOLU_TEST_INSTALLER_LOG");
  if (log == nullptr) return 2;
  const pid_t starter = getppid();
  struct stat self {};
  ::stat("/proc/self/exe", &self);
  struct stat folder {};
  const std::string path = argv[0];
  ::stat(path.substr(0, path.rfind('/')).c_str(), &folder);
  std::string args = "[";
  for (int i = 1; i < argc; ++i) args += (i > 1 ? "," : "") + json_text(argv[i]);
  args += "]";
  char modes[64];
  std::snprintf(modes, sizeof modes, "\"fileMode\":\"%o\",\"folderMode\":\"%o\"", self.st_mode & 07777,
                folder.st_mode & 07777);
  const long long started_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count();
  append(log, "{\"program\":" + json_text(path) + ",\"args\":" + args + "," + modes +
                  ",\"startedAtMs\":" + std::to_string(started_ms) + "}");
  std::this_thread::sleep_for(std::chrono::seconds(5));
  const bool running = ::kill(starter, 0) == 0 || errno == EPERM;
  append(log, std::string("{\"starterRunningAfter5s\":") + (running ? "true" : "false") + "}");
  return 0;
}
