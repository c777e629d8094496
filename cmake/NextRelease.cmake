# The next patch release, built from the same objects as the programs with
# only the companion's configured version raised: the update the whole-program
# tests publish through the stand-in. next-release/ holds NoluMoxleNext,
# NoluMoxlePackageNext, NoluMoxleSetupNext and VERSION.
if(NOT NOLU_PRODUCT_VERSION MATCHES "^([0-9]+\\.[0-9]+\\.)([0-9]+)$")
  message(FATAL_ERROR "the next release needs a plain product version, not ${NOLU_PRODUCT_VERSION}")
endif()
math(EXPR next_patch "${CMAKE_MATCH_2} + 1")
set(NOLU_NEXT_RELEASE_VERSION ${CMAKE_MATCH_1}${next_patch})
set(next_dir ${CMAKE_BINARY_DIR}/next-release)
file(WRITE ${next_dir}/VERSION ${NOLU_NEXT_RELEASE_VERSION})

# The raised context is an object of the program itself, so the linker never
# takes the configured one from the context library.
add_library(nolu_next_main_context OBJECT)
nolu_add_generated_context(TARGET nolu_next_main_context NAME main NAMESPACE nolu::generated::companion
  CONFIG ${CMAKE_SOURCE_DIR}/config/NoluMoxle VERSION ${NOLU_NEXT_RELEASE_VERSION})
add_executable(NoluMoxleNext ${CMAKE_SOURCE_DIR}/src/main/main.cpp)
target_link_libraries(NoluMoxleNext PRIVATE nolu_next_main_context nolu_app)
set_target_properties(NoluMoxleNext PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${next_dir})

nolu_add_installer_package(NoluMoxlePackageNext MAIN NoluMoxleNext MAIN_FILE ${next_dir}/NoluMoxleNext
  VERSION ${NOLU_NEXT_RELEASE_VERSION})
set_target_properties(NoluMoxlePackageNext PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${next_dir})

nolu_add_installer_payload(nolu_next_installer_payload MAIN NoluMoxleNext PACKAGE NoluMoxlePackageNext
  PACKAGE_FILE ${next_dir}/NoluMoxlePackageNext VERSION ${NOLU_NEXT_RELEASE_VERSION})
add_executable(NoluMoxleSetupNext ${CMAKE_SOURCE_DIR}/installer-shell/src/main/main.cpp)
target_link_libraries(NoluMoxleSetupNext PRIVATE nolu_installer_shell nolu_app_exit nolu_next_installer_payload)
set_target_properties(NoluMoxleSetupNext PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${next_dir})
