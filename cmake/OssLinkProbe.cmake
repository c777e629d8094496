# The open-source notice lists the Debian packages of the libraries the
# programs link. The web bundle that carries it is built before the programs
# link, so a probe program linked with the same system libraries (and nothing
# of ours) stands in for them: with --no-as-needed its DT_NEEDED entries name
# every library on the programs' link lines.

# Appends to `out` the system libraries (imported targets, paths, names) that
# `target` links, following our own targets down.
function(_nolu_system_link_items target out)
  get_property(visited GLOBAL PROPERTY _NOLU_LINK_WALKED)
  if(target IN_LIST visited)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY _NOLU_LINK_WALKED ${target})
  set(items)
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(direct ${target} LINK_LIBRARIES)
    if(direct)
      list(APPEND items ${direct})
    endif()
  endif()
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  if(interface)
    list(APPEND items ${interface})
  endif()
  set(found ${${out}})
  foreach(item IN LISTS items)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    # Directory markers of target_link_libraries calls from other folders.
    if(item MATCHES "^::@" OR item MATCHES "^\\$<" OR item MATCHES "^-Wl")
      continue()
    endif()
    if(TARGET ${item})
      get_target_property(imported ${item} IMPORTED)
      if(imported)
        list(APPEND found ${item})
      else()
        _nolu_system_link_items(${item} found)
      endif()
    else()
      list(APPEND found ${item})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Adds `nolu_oss_link_probe`, linked with the system libraries of the given programs.
function(nolu_add_oss_link_probe)
  set(libraries)
  foreach(program IN LISTS ARGN)
    _nolu_system_link_items(${program} libraries)
  endforeach()
  add_executable(nolu_oss_link_probe ${CMAKE_SOURCE_DIR}/tools/oss-notice/link_probe.cpp)
  target_link_options(nolu_oss_link_probe PRIVATE -Wl,--no-as-needed)
  target_link_libraries(nolu_oss_link_probe PRIVATE ${libraries})
  # Outside bin/: it ships nowhere.
  set_target_properties(nolu_oss_link_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/oss-notice)
endfunction()
