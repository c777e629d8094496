# What kind of build this is. A release build trusts the configured update key
# and the system's certificates alone and reads no test hook; a test build
# (the default, and what the test command asks for) trusts keys made in its
# own folder, reads the NOLU_TEST_* hooks and builds the tests. Each test-only
# option defaults to the opposite of NOLU_RELEASE (the page build flags to off),
# and a release build with any of them on, or without the real service's
# endpoints, is refused here, before anything is built.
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
# Build flags the pages ask for (development hotkeys, internal-testing features); never in a release.
option(NOLU_INTERNAL_TESTING "Answer true to is_internal_testing_build" OFF)
option(NOLU_DEVTOOLS_HOTKEYS "Answer true to is_devtools_hotkeys_build" OFF)
set(NOLU_TEST_ONLY_OPTIONS NOLU_UPDATER_TEST_KEYS NOLU_TEST_HOOKS NOLU_NEXT_RELEASE NOLU_BUILD_TESTS
  NOLU_INTERNAL_TESTING NOLU_DEVTOOLS_HOTKEYS)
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

# The service endpoints of the pages (web/buildSettings.ts), handed to the page
# build as configured here; the environment's value, when set, replaces the
# configured one (scripts/build.sh passes them so). A test build may leave them
# empty and talks to the local stand-in. A release build must name each over
# https on a host that is not this machine (ReleaseEndpoints.cmake): a loopback
# port is anyone's to take on a shared machine, and whoever takes it receives
# the login and room tokens. The global edition loads no login script and may
# leave NOLU_ISDK_HOST empty.
set(NOLU_SERVICE_ENDPOINTS NOLU_API_HOST NOLU_ANALYTICS_URL NOLU_OVERSEAS_AUTH_PAGE NOLU_AGREEMENT_HOST
  NOLU_ISDK_HOST)
set(nolu_endpoint_doc_NOLU_API_HOST "Base URL of the REST service (https)")
set(nolu_endpoint_doc_NOLU_ANALYTICS_URL "Base URL of the analytics collector (https)")
set(nolu_endpoint_doc_NOLU_OVERSEAS_AUTH_PAGE "The global edition's external login page (https)")
set(nolu_endpoint_doc_NOLU_AGREEMENT_HOST "Scheme and host of the agreement pages (https)")
set(nolu_endpoint_doc_NOLU_ISDK_HOST "Protocol-relative host (//host) of the domestic login script")
foreach(name IN LISTS NOLU_SERVICE_ENDPOINTS)
  if(NOT "$ENV{${name}}" STREQUAL "")
    set(${name} "$ENV{${name}}" CACHE STRING "${nolu_endpoint_doc_${name}}" FORCE)
  else()
    set(${name} "" CACHE STRING "${nolu_endpoint_doc_${name}}")
  endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/ReleaseEndpoints.cmake)
if(NOLU_RELEASE)
  set(nolu_endpoint_problems)
  foreach(name IN LISTS NOLU_SERVICE_ENDPOINTS)
    nolu_release_endpoint_problem(problem ${name} "${${name}}" ${NOLU_EDITION})
    if(NOT problem STREQUAL "")
      list(APPEND nolu_endpoint_problems "${problem}")
    endif()
  endforeach()
  if(nolu_endpoint_problems)
    list(JOIN nolu_endpoint_problems "; " nolu_endpoint_problems)
    message(FATAL_ERROR "a release build (NOLU_RELEASE) names the real service over https: ${nolu_endpoint_problems}")
  endif()
endif()
# What the page build is told: whether it is a release, and every configured endpoint.
if(NOLU_RELEASE)
  set(NOLU_WEB_BUILD_ENV NOLU_RELEASE=1)
else()
  set(NOLU_WEB_BUILD_ENV --unset=NOLU_RELEASE)
endif()
foreach(name IN LISTS NOLU_SERVICE_ENDPOINTS)
  if(NOT "${${name}}" STREQUAL "")
    list(APPEND NOLU_WEB_BUILD_ENV "${name}=${${name}}")
  endif()
endforeach()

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
