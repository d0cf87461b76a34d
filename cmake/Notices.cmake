# Checks the licence notices against the libraries used before they are
# embedded, so the notices cannot fall behind the dependencies.
set(DALVERO_NOTICES_STAMP ${CMAKE_BINARY_DIR}/generated/notices.checked)
add_custom_command(
  OUTPUT ${DALVERO_NOTICES_STAMP}
  COMMAND ${CMAKE_COMMAND}
    -DNOTICES=${CMAKE_SOURCE_DIR}/templates/static/license.txt
    -DCMAKELISTS=${CMAKE_SOURCE_DIR}/CMakeLists.txt
    -DPACKAGE_JSON=${CMAKE_SOURCE_DIR}/frontend/package.json
    -DSTAMP=${DALVERO_NOTICES_STAMP}
    -P ${CMAKE_SOURCE_DIR}/cmake/CheckNotices.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/templates/static/license.txt ${CMAKE_SOURCE_DIR}/CMakeLists.txt
          ${CMAKE_SOURCE_DIR}/frontend/package.json ${CMAKE_SOURCE_DIR}/cmake/CheckNotices.cmake
  COMMENT "Checking the licence notices against the libraries used"
  VERBATIM)
add_custom_target(dalvero_notices_check DEPENDS ${DALVERO_NOTICES_STAMP})
add_dependencies(dalvero_carried dalvero_notices_check)
