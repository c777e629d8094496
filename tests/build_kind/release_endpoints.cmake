# What a release configuration says of each endpoint setting, case by case:
#   cmake -P release_endpoints.cmake
# Every host that reaches this machine is refused in every spelling the
# configuration admits and a URL parser reads as that host; a malformed one is
# no address at all; the login script's host is asked for only by the edition
# whose login uses it.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/ReleaseEndpoints.cmake)

set(failures 0)
# expect(NAME VALUE EDITION EXPECTED): the problem found holds EXPECTED, or is none when EXPECTED is "".
function(expect name value edition expected)
  nolu_release_endpoint_problem(problem "${name}" "${value}" "${edition}")
  if(expected STREQUAL "")
    set(good FALSE)
    if(problem STREQUAL "")
      set(good TRUE)
    endif()
  else()
    string(FIND "${problem}" "${name} ${expected}" at)
    set(good FALSE)
    if(at GREATER_EQUAL 0)
      set(good TRUE)
    endif()
  endif()
  if(NOT good)
    message(SEND_ERROR "${name}=${value} (${edition}): expected \"${expected}\", got \"${problem}\"")
    math(EXPR count "${failures} + 1")
    set(failures ${count} PARENT_SCOPE)
  endif()
endfunction()

# hosts(KIND OUT): the hosts of one kind in the table both builds are held to.
file(READ ${CMAKE_CURRENT_LIST_DIR}/endpoint_hosts.json table)
function(hosts kind out)
  string(JSON count LENGTH "${table}" ${kind})
  math(EXPR last "${count} - 1")
  set(list "")
  foreach(i RANGE ${last})
    string(JSON host GET "${table}" ${kind} ${i})
    list(APPEND list "${host}")
  endforeach()
  set(${out} "${list}" PARENT_SCOPE)
endfunction()

# ---- the real service, and hosts that only look like this machine's ----
hosts(service service)
foreach(host IN LISTS service)
  expect(NOLU_API_HOST "https://${host}/" global "")
  expect(NOLU_ISDK_HOST "//${host}" cn "")
endforeach()
expect(NOLU_AGREEMENT_HOST "https://agreement.nolu-moxle.example" global "")
expect(NOLU_OVERSEAS_AUTH_PAGE "https://login.nolu-moxle.example:8443/login/?from=app" global "")

# ---- this machine, however it is spelled: dotted, short, decimal, hex, octal, its names, IPv6 and mapped ----
hosts(thisMachine this_machine)
foreach(host IN LISTS this_machine)
  expect(NOLU_API_HOST "https://${host}/" global "names a loopback host")
  expect(NOLU_ANALYTICS_URL "https://${host}:8443/collect" global "names a loopback host")
  expect(NOLU_ISDK_HOST "//${host}" cn "names a loopback host")
endforeach()

# ---- hosts no URL parser reads: no address at all ----
hosts(malformed malformed)
foreach(host IN LISTS malformed)
  expect(NOLU_API_HOST "https://${host}/" global "is not an https address")
  expect(NOLU_ISDK_HOST "//${host}" cn "is not a protocol-relative host")
endforeach()
expect(NOLU_API_HOST "http://api.nolu-moxle.example/" global "is not an https address")
expect(NOLU_API_HOST "not an address" global "is not an https address")
expect(NOLU_ISDK_HOST "https://isdk.nolu-moxle.example" cn "is not a protocol-relative host")
expect(NOLU_ISDK_HOST "//isdk.nolu-moxle.example/pro" cn "is not a protocol-relative host")

# ---- what each edition asks for ----
expect(NOLU_API_HOST "" global "is not set")
expect(NOLU_API_HOST " " cn "is not set")
expect(NOLU_OVERSEAS_AUTH_PAGE "" cn "is not set")
expect(NOLU_ISDK_HOST "" cn "is not set")
# The global edition logs in through the browser: it loads no login script, yet one it is given is held to the rule.
expect(NOLU_ISDK_HOST "" global "")
expect(NOLU_ISDK_HOST "//isdk.nolu-moxle.example" global "")
expect(NOLU_ISDK_HOST "//127.0.0.1" global "names a loopback host")

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} endpoint cases went wrong")
endif()
message(STATUS "every endpoint case holds")
