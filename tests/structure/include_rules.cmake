# Which folders may include which: the updater sees nothing of src/ but
# src/base/, src/base/ sees nothing outside itself, and the uninstaller shell
# reaches the installer's code only through the folder both shells share,
# which sees neither shell.
# Run as: cmake -DROOT=<source tree> -P include_rules.cmake
if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()

set(broken "")

# check(<folder> <what may be included> <rule name>): every quoted include of a
# file under <folder> that names a file of src/ must start with one of the
# allowed prefixes (a list; empty: none of src/).
function(check folder allowed rule)
  file(GLOB_RECURSE files LIST_DIRECTORIES false "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp"
       "${ROOT}/${folder}/*.in")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
      if(NOT EXISTS "${ROOT}/src/${included}")
        continue()
      endif()
      set(fine FALSE)
      foreach(prefix IN LISTS allowed)
        string(FIND "${included}" "${prefix}" at)
        if(at EQUAL 0)
          set(fine TRUE)
        endif()
      endforeach()
      if(NOT fine)
        file(RELATIVE_PATH shown "${ROOT}" "${file}")
        set(broken "${broken}\n  ${shown}: \"${included}\" (${rule})")
      endif()
    endforeach()
  endforeach()
  set(broken "${broken}" PARENT_SCOPE)
endfunction()

# forbid(<folder> <prefixes> <rule name>): no quoted include of a file under
# <folder> may start with one of the prefixes.
function(forbid folder prefixes rule)
  file(GLOB_RECURSE files LIST_DIRECTORIES false "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
      foreach(prefix IN LISTS prefixes)
        string(FIND "${included}" "${prefix}" at)
        if(at EQUAL 0)
          file(RELATIVE_PATH shown "${ROOT}" "${file}")
          set(broken "${broken}\n  ${shown}: \"${included}\" (${rule})")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(broken "${broken}" PARENT_SCOPE)
endfunction()

check(updater "base/" "the updater includes only src/base/ of src/")
check(src/base "base/" "src/base/ includes nothing outside itself")
forbid(src/uninstaller_shell "installer_shell/" "the uninstaller shares the installer's code through src/setup_shells/")
forbid(uninstaller-shell "installer_shell/" "the uninstaller shares the installer's code through src/setup_shells/")
forbid(src/setup_shells "installer_shell/;uninstaller_shell/" "src/setup_shells/ serves both shells and sees neither")

if(broken)
  message(FATAL_ERROR "includes across folders that must not see each other:${broken}")
endif()
