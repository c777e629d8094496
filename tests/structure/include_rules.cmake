# Which folders may include which: the updater sees nothing of the tree but
# src/base/ and itself, src/base/ nothing outside itself, the framework nothing
# of the product (src/ or any top folder: the updater is the product's), and
# the uninstaller shell reaches the installer's code only through the folder
# both shells share, which sees neither shell. Both forms of include count:
# "framework/x.h" and <framework/x.h> name the same file.
# Run as: cmake -DROOT=<source tree> -P include_rules.cmake
if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)

set(broken "")

# The includes of one file (either form), one name a line: "name" or <name>.
function(included_names file out)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  set(names "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      list(APPEND names "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>")
      list(APPEND names "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

function(sources_of folder out)
  file(GLOB_RECURSE files LIST_DIRECTORIES false "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp"
       "${ROOT}/${folder}/*.in")
  set(${out} "${files}" PARENT_SCOPE)
endfunction()

function(starts_with_one text prefixes out)
  set(found FALSE)
  foreach(prefix IN LISTS prefixes)
    string(FIND "${text}" "${prefix}" at)
    if(at EQUAL 0)
      set(found TRUE)
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The files of the tree an include of <file> names, as paths from the top
# ("src/base/result.h", "updater/url.h"): the build looks under src/ and at the
# top, and a name is also looked up beside the file ("../x.h" climbs from there).
function(resolved_paths file included out)
  get_filename_component(beside "${file}" DIRECTORY)
  set(paths "")
  foreach(candidate "${ROOT}/src/${included}" "${ROOT}/${included}" "${beside}/${included}")
    get_filename_component(candidate "${candidate}" ABSOLUTE)
    if(EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
      file(RELATIVE_PATH path "${ROOT}" "${candidate}")
      if(NOT path MATCHES "^\\.\\./")
        list(APPEND paths "${path}")
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES paths)
  set(${out} "${paths}" PARENT_SCOPE)
endfunction()

# follow(<folder> ONLY|NONE <folders> <rule name>): the includes of the files
# under <folder> that break the rule, each include taken as the files of the
# tree it names (paths from the top; a name of no file of the tree, as a
# system header, breaks nothing). ONLY: each of them lies in one of the
# folders. NONE: none of them does.
function(follow folder kind folders rule)
  sources_of("${folder}" files)
  foreach(file IN LISTS files)
    included_names("${file}" names)
    foreach(included IN LISTS names)
      resolved_paths("${file}" "${included}" paths)
      set(breaks FALSE)
      foreach(path IN LISTS paths)
        starts_with_one("${path}" "${folders}" matched)
        if((kind STREQUAL "ONLY" AND NOT matched) OR (kind STREQUAL "NONE" AND matched))
          set(breaks TRUE)
        endif()
      endforeach()
      if(breaks)
        file(RELATIVE_PATH shown "${ROOT}" "${file}")
        set(broken "${broken}\n  ${shown}: \"${included}\" (${rule})")
      endif()
    endforeach()
  endforeach()
  set(broken "${broken}" PARENT_SCOPE)
endfunction()

follow(updater ONLY "src/base/;updater/" "the updater includes only src/base/ and itself")
follow(src/base ONLY "src/base/" "src/base/ includes nothing outside itself")
follow(src/framework ONLY "src/base/;src/build_kind/;src/framework/;src/platform/"
       "src/framework/ includes nothing of the product")
follow(src/uninstaller_shell NONE "src/installer_shell/;installer-shell/"
       "the uninstaller shares the installer's code through src/setup_shells/")
follow(uninstaller-shell NONE "src/installer_shell/;installer-shell/"
       "the uninstaller shares the installer's code through src/setup_shells/")
follow(src/setup_shells NONE "src/installer_shell/;src/uninstaller_shell/;installer-shell/;uninstaller-shell/"
       "src/setup_shells/ serves both shells and sees neither")

if(broken)
  message(FATAL_ERROR "includes across folders that must not see each other:${broken}")
endif()
