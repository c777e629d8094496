#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "build_kind/build_kind_config.h"

// Test hooks: environment variables ("NOLU_TEST_...", the remote-debugging
// port) through which tests reach into the programs. Every hook is read
// through `test_hook`, and only a test build reads any: in a release build
// the call is a constant "not set", so the hook's code and name drop out of
// the program. A new hook is one call, `test_hook("NOLU_TEST_NAME")`.
namespace nolu {

/// Whether this build reads test hooks (option NOLU_TEST_HOOKS).
inline constexpr bool kBuildReadsTestHooks = NOLU_BUILD_TEST_HOOKS != 0;

/// The value of the test hook `name`, none when it is unset or the build reads no hooks.
inline std::optional<std::string> test_hook(const char* name) {
  if constexpr (!kBuildReadsTestHooks) {
    (void)name;
    return std::nullopt;
  } else {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }
}

/// Whether the test hook `name` is set to a non-empty value.
inline bool test_hook_set(const char* name) {
  const std::optional<std::string> value = test_hook(name);
  return value && !value->empty();
}

}  // namespace nolu
