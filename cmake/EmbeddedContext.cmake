# A program's generated context: its configuration folder (config/<Program>/)
# turned into C++ constants, and its web interface embedded Brotli-compressed
# with .incbin. Both are regenerated when a configuration file, the icon or the
# web build changes. Shared by the three programs.
enable_language(ASM)
find_package(PkgConfig REQUIRED)
pkg_check_modules(BROTLIDEC REQUIRED IMPORTED_TARGET GLOBAL libbrotlidec)
pkg_check_modules(BROTLIENC REQUIRED IMPORTED_TARGET GLOBAL libbrotlienc)
find_package(PNG REQUIRED)
find_package(Threads REQUIRED)
find_program(RSVG_CONVERT_EXECUTABLE rsvg-convert REQUIRED)

add_subdirectory(${CMAKE_SOURCE_DIR}/tools/embed ${CMAKE_BINARY_DIR}/tools/embed)

# nolu_add_generated_context(TARGET <lib> NAME <id> NAMESPACE <ns> CONFIG <dir> [EDITION <edition>]
#                            [ICON <svg>] [PERMISSIONS_FROM <dir>] [VERSION <version>])
# Adds <id>_generated_context.{h,cpp} to <lib>; the header declares
# `AppContext <ns>::generated_context(const AssetTable&)`. The default window
# icon is ICON (default <dir>/icons/icon.svg) rendered at 32 x 32 when that
# file exists. PERMISSIONS_FROM names the configuration folder whose
# permission sets and scopes the capabilities use (default <dir>). VERSION
# replaces the configured version (the files then go to generated-<version>/).
# Sources of the content security policy may name settings of the web build.
function(nolu_add_generated_context)
  cmake_parse_arguments(ARG "" "TARGET;NAME;NAMESPACE;CONFIG;EDITION;ICON;PERMISSIONS_FROM;VERSION" "" ${ARGN})
  if(NOT ARG_EDITION)
    set(ARG_EDITION ${NOLU_EDITION})
  endif()
  if(NOT ARG_ICON)
    set(ARG_ICON ${ARG_CONFIG}/icons/icon.svg)
  endif()
  if(NOT ARG_PERMISSIONS_FROM)
    set(ARG_PERMISSIONS_FROM ${ARG_CONFIG})
  endif()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/generated)
  set(version_args)
  if(ARG_VERSION)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/generated-${ARG_VERSION})
    set(version_args --version ${ARG_VERSION})
  endif()
  file(GLOB_RECURSE config_files CONFIGURE_DEPENDS ${ARG_CONFIG}/*.json ${ARG_PERMISSIONS_FROM}/*.json)

  set(icon_args)
  set(icon_png)
  if(EXISTS ${ARG_ICON})
    set(icon_png ${out}/${ARG_NAME}_icon_32.png)
    add_custom_command(
      OUTPUT ${icon_png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
      COMMAND ${RSVG_CONVERT_EXECUTABLE} --width 32 --height 32 --format png
              --output ${icon_png} ${ARG_ICON}
      DEPENDS ${ARG_ICON}
      COMMENT "Rendering the ${ARG_NAME} window icon"
      VERBATIM)
    set(icon_args --icon-png ${icon_png})
  endif()

  add_custom_command(
    OUTPUT ${out}/${ARG_NAME}_generated_context.h ${out}/${ARG_NAME}_generated_context.cpp
    COMMAND nolu_context_generator --config ${ARG_CONFIG} --edition ${ARG_EDITION} --output-dir ${out}
            --name ${ARG_NAME} --namespace ${ARG_NAMESPACE} ${icon_args}
            --permissions-from ${ARG_PERMISSIONS_FROM} --web-settings ${NOLU_WEB_SETTINGS} ${version_args}
    DEPENDS nolu_context_generator ${config_files} ${icon_png} ${NOLU_WEB_SETTINGS_DEPENDS}
    COMMENT "Generating the ${ARG_NAME} context (${ARG_EDITION})"
    VERBATIM)
  target_sources(${ARG_TARGET} PRIVATE ${out}/${ARG_NAME}_generated_context.h ${out}/${ARG_NAME}_generated_context.cpp)
  target_include_directories(${ARG_TARGET} PRIVATE ${out})
  target_link_libraries(${ARG_TARGET} PUBLIC nolu_framework_core nlohmann_json::nlohmann_json)
endfunction()

# nolu_embed_web_assets(TARGET <lib> NAME <id> NAMESPACE <ns> WEB_DIST <dir> [DEPENDS <targets or files>])
# Adds <id>_embedded_assets.{h,cpp,S} to <lib>; the header declares
# `const AssetTable& <ns>::embedded_assets()`. A depfile lists every embedded
# file, so a change anywhere in the web build re-embeds it.
function(nolu_embed_web_assets)
  cmake_parse_arguments(ARG "" "TARGET;NAME;NAMESPACE;WEB_DIST" "DEPENDS" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/generated)
  set(prefix ${out}/${ARG_NAME}_embedded_assets)
  add_custom_command(
    OUTPUT ${prefix}.bin ${prefix}.S ${prefix}.h ${prefix}.cpp
    COMMAND nolu_asset_embedder --input ${ARG_WEB_DIST} --output-dir ${out} --name ${ARG_NAME}
            --namespace ${ARG_NAMESPACE} --depfile ${prefix}.d
    DEPENDS nolu_asset_embedder ${ARG_WEB_DIST}/index.html ${ARG_DEPENDS}
    DEPFILE ${prefix}.d
    COMMENT "Embedding the web interface into ${ARG_TARGET}"
    VERBATIM)
  set_source_files_properties(${prefix}.S PROPERTIES OBJECT_DEPENDS ${prefix}.bin)
  target_sources(${ARG_TARGET} PRIVATE ${prefix}.h ${prefix}.cpp ${prefix}.S)
  target_include_directories(${ARG_TARGET} PRIVATE ${out})
  target_link_libraries(${ARG_TARGET} PUBLIC nolu_framework_core)
endfunction()
