#include "setup_shells/fatal_stop.h"

#include "base/fatal_stop.h"

namespace nolu::setup_shells {

int fatal_stop(const std::string& message) { return write_fatal_stop(message); }

}  // namespace nolu::setup_shells
