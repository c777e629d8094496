#pragma once

#include <string>

#include "build_kind/build_kind_config.h"
#include "build_kind/test_hook.h"

// What a build carries beyond a release: shown by `--version` and in the log.
namespace nolu {

/// Whether this build trusts the update key and CA made in its build folder (option NOLU_UPDATER_TEST_KEYS).
inline constexpr bool kBuildTrustsTestKeys = NOLU_BUILD_TEST_TRUST != 0;

/// "test build: ..." naming the test trust and hooks the build carries; empty for a release build.
inline std::string test_build_note() {
  std::string carried;
  if (kBuildTrustsTestKeys) carried += "test update key, test CA";
  if (kBuildReadsTestHooks) carried += std::string(carried.empty() ? "" : ", ") + "test hooks";
  return carried.empty() ? std::string() : "test build: " + carried;
}

}  // namespace nolu
