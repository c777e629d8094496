#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"

namespace nolu::package {

/// Starts the installed program with `arguments` (the "/ARGS" values) in its
/// own session, without waiting for it; it keeps the standard streams and
/// nothing else of the package. The error is the system's text.
Status start_installed_program(const std::filesystem::path& program,
                               const std::vector<std::string>& arguments);

}  // namespace nolu::package
