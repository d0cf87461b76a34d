# Builds the front end and embeds it, with the templates, into the program.
# The front end's built files form the web root; templates, written and
# generated, keep their "templates/static/..." paths.
set(DALVERO_FRONTEND_OUT ${CMAKE_BINARY_DIR}/frontend-dist)
set(DALVERO_CONSOLE_OUT ${CMAKE_BINARY_DIR}/console-dist)
set(DALVERO_CARRIED_OUT ${CMAKE_BINARY_DIR}/generated)

file(GLOB_RECURSE DALVERO_FRONTEND_INPUTS CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/frontend/src/*
  ${CMAKE_SOURCE_DIR}/frontend/public/*)
list(APPEND DALVERO_FRONTEND_INPUTS
  ${CMAKE_SOURCE_DIR}/frontend/index.html
  ${CMAKE_SOURCE_DIR}/frontend/vite.config.js
  ${CMAKE_SOURCE_DIR}/frontend/package-lock.json)
file(GLOB_RECURSE DALVERO_CONSOLE_INPUTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/console/src/*)
list(APPEND DALVERO_CONSOLE_INPUTS
  ${CMAKE_SOURCE_DIR}/console/index.html
  ${CMAKE_SOURCE_DIR}/console/vite.config.js
  ${CMAKE_SOURCE_DIR}/console/package-lock.json)
file(GLOB_RECURSE DALVERO_TEMPLATE_INPUTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/templates/static/*)
include(${CMAKE_CURRENT_LIST_DIR}/ChartOptions.cmake)

if(DALVERO_BUILD_FRONTEND)
  add_custom_command(
    OUTPUT ${DALVERO_FRONTEND_OUT}/index.html
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/build_frontend.sh ${DALVERO_FRONTEND_OUT}
    DEPENDS ${DALVERO_FRONTEND_INPUTS}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/frontend
    COMMENT "Building the front end"
    VERBATIM)
  add_custom_command(
    OUTPUT ${DALVERO_CONSOLE_OUT}/index.html
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/build_console.sh ${DALVERO_CONSOLE_OUT}
    DEPENDS ${DALVERO_CONSOLE_INPUTS}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/console
    COMMENT "Building the remote update console"
    VERBATIM)
else()
  # A prebuilt front end (for example from CI's earlier step) must already be there.
  foreach(built ${DALVERO_FRONTEND_OUT} ${DALVERO_CONSOLE_OUT})
    if(NOT EXISTS ${built}/index.html)
      message(FATAL_ERROR "DALVERO_BUILD_FRONTEND is OFF but ${built}/index.html is missing")
    endif()
  endforeach()
endif()

add_custom_command(
  OUTPUT ${DALVERO_CARRIED_OUT}/carried_files.S ${DALVERO_CARRIED_OUT}/carried_files_index.cpp
  COMMAND ${CMAKE_COMMAND}
    -DFRONTEND_DIR=${DALVERO_FRONTEND_OUT}
    -DCONSOLE_DIR=${DALVERO_CONSOLE_OUT}
    -DTEMPLATES_DIR=${CMAKE_SOURCE_DIR}/templates/static
    -DGENERATED_TEMPLATES_DIR=${DALVERO_GENERATED_TEMPLATES}
    -DOUT_DIR=${DALVERO_CARRIED_OUT}
    -P ${CMAKE_SOURCE_DIR}/cmake/GenerateCarriedFiles.cmake
  DEPENDS ${DALVERO_FRONTEND_OUT}/index.html ${DALVERO_CONSOLE_OUT}/index.html ${DALVERO_TEMPLATE_INPUTS} ${DALVERO_CHARTOPTIONS_STAMP}
          ${CMAKE_SOURCE_DIR}/cmake/GenerateCarriedFiles.cmake
  COMMENT "Embedding carried files"
  VERBATIM)

# .incbin pulls the files in at assembly time, unseen by the build's
# dependency scan: without this a changed file would keep its old bytes.
set_source_files_properties(${DALVERO_CARRIED_OUT}/carried_files.S PROPERTIES
  OBJECT_DEPENDS "${DALVERO_FRONTEND_OUT}/index.html;${DALVERO_CONSOLE_OUT}/index.html;${DALVERO_TEMPLATE_INPUTS};${DALVERO_CHARTOPTIONS_STAMP}")

add_library(dalvero_carried OBJECT
  ${DALVERO_CARRIED_OUT}/carried_files.S ${DALVERO_CARRIED_OUT}/carried_files_index.cpp)
target_include_directories(dalvero_carried PRIVATE ${CMAKE_SOURCE_DIR}/src)
