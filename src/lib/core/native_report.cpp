#include "lib/core/native_report.h"

#include <cstdio>

#include "base/fatal_stop.h"
#include "lib/core/app_log.h"

namespace nolu {

void report_native_problem(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  app_log(LogLevel::warn, kNativeLogTarget, line);
}

int report_fatal_stop(const std::string& line) {
  const int code = write_fatal_stop(line);
  app_log(LogLevel::error, kNativeLogTarget, line);
  flush_app_log();
  return code;
}

}  // namespace nolu
