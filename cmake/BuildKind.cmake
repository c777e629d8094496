# What kind of build this is. A release build trusts the configured update key
# and the system's certificates alone and reads no test hook; a test build
# (the default, and what the test command asks for) trusts keys made in its
# own folder, reads the NOLU_TEST_* hooks and builds the tests. Each test-only
# option defaults to the opposite of NOLU_RELEASE, and a release build with any
# of them on is refused here, before anything is built.
option(NOLU_RELEASE "A release build: the configured update key only, no test hooks, no tests" OFF)
if(NOLU_RELEASE)
  set(nolu_test_default OFF)
else()
  set(nolu_test_default ON)
endif()
option(NOLU_BUILD_TESTS "Build the native tests" ${nolu_test_default})
option(NOLU_UPDATER_TEST_KEYS "Trust update keys and a test CA made in the build folder (test-keys/)" ${nolu_test_default})
option(NOLU_TEST_HOOKS "Read the test hooks (NOLU_TEST_* and the remote-debugging port) from the environment"
  ${nolu_test_default})
option(NOLU_NEXT_RELEASE "Build the next patch release from the same objects (next-release/), the update the whole-program tests install"
  ${nolu_test_default})
set(NOLU_TEST_ONLY_OPTIONS NOLU_UPDATER_TEST_KEYS NOLU_TEST_HOOKS NOLU_NEXT_RELEASE NOLU_BUILD_TESTS)
if(NOLU_RELEASE)
  set(nolu_refused)
  foreach(name IN LISTS NOLU_TEST_ONLY_OPTIONS)
    if(${name})
      list(APPEND nolu_refused ${name})
    endif()
  endforeach()
  if(nolu_refused)
    list(JOIN nolu_refused ", " nolu_refused)
    message(FATAL_ERROR "a release build (NOLU_RELEASE) carries no test keys, hooks or tests: turn off ${nolu_refused}")
  endif()
endif()
set(NOLU_TEST_KEYS_DIR ${CMAKE_BINARY_DIR}/test-keys)

# The build kind as the code sees it: a generated header, so that a changed
# option rebuilds exactly what reads it.
if(NOLU_TEST_HOOKS)
  set(NOLU_BUILD_TEST_HOOKS_VALUE 1)
else()
  set(NOLU_BUILD_TEST_HOOKS_VALUE 0)
endif()
if(NOLU_UPDATER_TEST_KEYS)
  set(NOLU_BUILD_TEST_TRUST_VALUE 1)
else()
  set(NOLU_BUILD_TEST_TRUST_VALUE 0)
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_kind_config.h.in
  ${CMAKE_BINARY_DIR}/generated/build_kind/build_kind_config.h @ONLY)
