# Which folders may include which: the updater sees nothing of src/ but
# src/base/, src/base/ sees nothing outside itself, the framework nothing of
# the product, and the uninstaller shell reaches the installer's code only
# through the folder both shells share, which sees neither shell. Both forms
# of include count: "framework/x.h" and <framework/x.h> name the same file.
# Run as: cmake -DROOT=<source tree> -P include_rules.cmake
if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()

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

# follow(<folder> ONLY|NONE <prefixes> <rule name>): the includes of the
# files under <folder> that break the rule. ONLY: every include that names a
# file of src/ starts with one of the prefixes (empty: none of src/). NONE: no
# include starts with one of them.
function(follow folder kind prefixes rule)
  sources_of("${folder}" files)
  foreach(file IN LISTS files)
    included_names("${file}" names)
    foreach(included IN LISTS names)
      starts_with_one("${included}" "${prefixes}" matched)
      if(kind STREQUAL "ONLY" AND NOT matched AND EXISTS "${ROOT}/src/${included}")
        set(breaks TRUE)
      elseif(kind STREQUAL "NONE" AND matched)
        set(breaks TRUE)
      else()
        set(breaks FALSE)
      endif()
      if(breaks)
        file(RELATIVE_PATH shown "${ROOT}" "${file}")
        set(broken "${broken}\n  ${shown}: \"${included}\" (${rule})")
      endif()
    endforeach()
  endforeach()
  set(broken "${broken}" PARENT_SCOPE)
endfunction()

follow(updater ONLY "base/" "the updater includes only src/base/ of src/")
follow(src/base ONLY "base/" "src/base/ includes nothing outside itself")
follow(src/framework ONLY "base/;build_kind/;framework/;platform/"
       "src/framework/ includes nothing of the product")
follow(src/uninstaller_shell NONE "installer_shell/" "the uninstaller shares the installer's code through src/setup_shells/")
follow(uninstaller-shell NONE "installer_shell/" "the uninstaller shares the installer's code through src/setup_shells/")
follow(src/setup_shells NONE "installer_shell/;uninstaller_shell/" "src/setup_shells/ serves both shells and sees neither")

if(broken)
  message(FATAL_ERROR "includes across folders that must not see each other:${broken}")
endif()
