#include "lib/core/native_report.h"

#include <cstdio>

#include "lib/core/app_log.h"

namespace nolu {

void report_native_problem(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  app_log(LogLevel::warn, kNativeLogTarget, line);
}

}  // namespace nolu
