# The Vite build of web/ is an input of every program: it is rebuilt when a
# web source changes and the programs depend on it.
set(NOLU_WEB_DIR ${CMAKE_SOURCE_DIR}/web)
set(NOLU_WEB_DIST ${CMAKE_BINARY_DIR}/web-dist)
# The build settings the native configuration may name (the service origins), written beside the build.
set(NOLU_WEB_SETTINGS ${NOLU_WEB_DIST}.settings.json)
set(NOLU_WEB_SETTINGS_DEPENDS)

if(NOLU_BUILD_WEB)
  find_program(NPM_EXECUTABLE npm REQUIRED)
  file(GLOB_RECURSE NOLU_WEB_SOURCES CONFIGURE_DEPENDS
    ${NOLU_WEB_DIR}/shell/* ${NOLU_WEB_DIR}/services/* ${NOLU_WEB_DIR}/analytics/*
    ${NOLU_WEB_DIR}/models/* ${NOLU_WEB_DIR}/ui/* ${NOLU_WEB_DIR}/pet/* ${NOLU_WEB_DIR}/pages/*
    ${NOLU_WEB_DIR}/app/* ${NOLU_WEB_DIR}/assets/*)
  # Tests and their fakes are not in the bundle.
  list(FILTER NOLU_WEB_SOURCES EXCLUDE REGEX "\\.(test|fake)\\.ts$")
  list(APPEND NOLU_WEB_SOURCES
    ${NOLU_WEB_DIR}/index.html ${NOLU_WEB_DIR}/vite.config.ts ${NOLU_WEB_DIR}/tsconfig.json
    ${NOLU_WEB_DIR}/env.d.ts ${NOLU_WEB_DIR}/buildSettings.ts ${NOLU_WEB_DIR}/package-lock.json)
  file(GLOB NOLU_OSS_NOTICE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/oss-notice/*.mjs)
  set(NOLU_WEB_SETTINGS_DEPENDS ${NOLU_WEB_SETTINGS} nolu_web)
  add_custom_command(
    OUTPUT ${NOLU_WEB_DIST}/index.html ${NOLU_WEB_SETTINGS}
    COMMAND ${CMAKE_COMMAND} -E env ${NOLU_WEB_BUILD_ENV} NOLU_EDITION=${NOLU_EDITION} NOLU_WEB_OUT_DIR=${NOLU_WEB_DIST}
            NOLU_OSS_ELF=$<TARGET_FILE:nolu_oss_link_probe>
            ${NPM_EXECUTABLE} run --silent build
    WORKING_DIRECTORY ${NOLU_WEB_DIR}
    # The probe (cmake/OssLinkProbe.cmake) names the libraries for the open-source notice.
    DEPENDS ${NOLU_WEB_SOURCES} ${NOLU_OSS_NOTICE_SOURCES} nolu_oss_link_probe
    COMMENT "Building the web interface (${NOLU_EDITION})"
    VERBATIM)
  add_custom_target(nolu_web ALL DEPENDS ${NOLU_WEB_DIST}/index.html)
else()
  add_custom_target(nolu_web)
endif()
