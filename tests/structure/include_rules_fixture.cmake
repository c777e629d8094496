# The folder rules on a small tree of their own: each include that breaks a
# rule is named, in either form, and the allowed ones are not.
# Run as: cmake -DRULES=<include_rules.cmake> -DWORK=<empty folder> -P include_rules_fixture.cmake
if(NOT RULES OR NOT WORK)
  message(FATAL_ERROR "RULES and WORK must be set")
endif()

file(REMOVE_RECURSE "${WORK}")
# Files the includes name: only names of the tree count, under src/ or at the
# top (the updater, the package), or beside the file that names them.
foreach(header src/base/result.h src/framework/application.h src/lib/core/app_log.h
               src/installer_shell/install_start.h src/setup_shells/debug_log.h src/platform/x11/xcb_reply.h
               src/build_kind/test_hook.h updater/http_client.h updater/own.h installer-package/package_options.h
               installer-shell/src/payload/carried_payload.h)
  file(WRITE "${WORK}/${header}" "#pragma once\n")
endforeach()

# <file>|<its lines>, each include line as it stands in a source.
set(sources
  "updater/quoted.cpp|#include \"framework/application.h\""
  "updater/angled.cpp|#include <framework/application.h>"
  "updater/spaced.cpp|  #  include   <lib/core/app_log.h>  // a comment"
  "updater/allowed.cpp|#include <base/result.h>\n#include \"base/result.h\"\n#include <string>\n#include \"updater/own.h\"\n#include \"own.h\""
  "updater/other_top.cpp|#include \"installer-package/package_options.h\""
  "src/base/angled.h|#include <framework/application.h>"
  "src/framework/product.cpp|#include \"lib/core/app_log.h\"\n#include <setup_shells/debug_log.h>"
  "src/framework/updater_use.cpp|#include \"updater/http_client.h\"\n#include <updater/own.h>"
  "src/framework/climbs.cpp|#include \"../../updater/http_client.h\""
  "src/framework/allowed.cpp|#include \"base/result.h\"\n#include <platform/x11/xcb_reply.h>\n#include \"build_kind/test_hook.h\"\n#include <QString>\n#include \"application.h\""
  "src/uninstaller_shell/angled.cpp|#include <installer_shell/install_start.h>"
  "src/setup_shells/angled.h|#include <installer_shell/install_start.h>"
  "src/setup_shells/payload.cpp|#include \"installer-shell/src/payload/carried_payload.h\""
)
foreach(entry IN LISTS sources)
  string(FIND "${entry}" "|" bar)
  string(SUBSTRING "${entry}" 0 ${bar} name)
  math(EXPR from "${bar} + 1")
  string(SUBSTRING "${entry}" ${from} -1 text)
  file(WRITE "${WORK}/${name}" "${text}\n")
endforeach()

execute_process(COMMAND "${CMAKE_COMMAND}" -DROOT=${WORK} -P "${RULES}" RESULT_VARIABLE result
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(said "${out}${err}")
if(result EQUAL 0)
  message(FATAL_ERROR "the rules passed a tree that breaks them:\n${said}")
endif()

set(expected
  "updater/quoted.cpp: \"framework/application.h\" (the updater includes only src/base/ and itself)"
  "updater/angled.cpp: \"framework/application.h\" (the updater includes only src/base/ and itself)"
  "updater/spaced.cpp: \"lib/core/app_log.h\" (the updater includes only src/base/ and itself)"
  "updater/other_top.cpp: \"installer-package/package_options.h\" (the updater includes only src/base/ and itself)"
  "src/base/angled.h: \"framework/application.h\" (src/base/ includes nothing outside itself)"
  "src/framework/product.cpp: \"lib/core/app_log.h\" (src/framework/ includes nothing of the product)"
  "src/framework/product.cpp: \"setup_shells/debug_log.h\" (src/framework/ includes nothing of the product)"
  "src/framework/updater_use.cpp: \"updater/http_client.h\" (src/framework/ includes nothing of the product)"
  "src/framework/updater_use.cpp: \"updater/own.h\" (src/framework/ includes nothing of the product)"
  "src/framework/climbs.cpp: \"../../updater/http_client.h\" (src/framework/ includes nothing of the product)"
  "src/uninstaller_shell/angled.cpp: \"installer_shell/install_start.h\" (the uninstaller shares the installer's code through src/setup_shells/)"
  "src/setup_shells/angled.h: \"installer_shell/install_start.h\" (src/setup_shells/ serves both shells and sees neither)"
  "src/setup_shells/payload.cpp: \"installer-shell/src/payload/carried_payload.h\" (src/setup_shells/ serves both shells and sees neither)"
)
set(missing "")
foreach(line IN LISTS expected)
  string(FIND "${said}" "  ${line}" at)
  if(at EQUAL -1)
    set(missing "${missing}\n  ${line}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "the rules did not name:${missing}\nthey said:\n${said}")
endif()
foreach(allowed updater/allowed.cpp src/framework/allowed.cpp)
  string(FIND "${said}" "${allowed}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the rules named ${allowed}, whose includes are allowed:\n${said}")
  endif()
endforeach()
