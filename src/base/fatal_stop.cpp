#include "base/fatal_stop.h"

#include <cstdio>

namespace nolu {

int write_fatal_stop(std::string_view line) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  std::fflush(stderr);
  return kFatalExitCode;
}

}  // namespace nolu
