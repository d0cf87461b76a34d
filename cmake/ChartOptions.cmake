# Generates the chart option reference documents from the charting library
# the front end installs. They are carried as templates/static/chartoptions/
# and live only in the build tree.
set(DALVERO_GENERATED_TEMPLATES ${CMAKE_BINARY_DIR}/generated-templates)
set(DALVERO_CHARTOPTIONS_STAMP ${CMAKE_BINARY_DIR}/generated/chartoptions.stamp)
file(GLOB DALVERO_CHARTOPTIONS_INPUTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/frontend/scripts/chartoptions/*.mjs)

add_custom_command(
  OUTPUT ${DALVERO_CHARTOPTIONS_STAMP}
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/build_chartoptions.sh ${DALVERO_GENERATED_TEMPLATES}/chartoptions
  COMMAND ${CMAKE_COMMAND} -E touch ${DALVERO_CHARTOPTIONS_STAMP}
  DEPENDS ${DALVERO_CHARTOPTIONS_INPUTS} ${CMAKE_SOURCE_DIR}/frontend/package-lock.json
          ${CMAKE_SOURCE_DIR}/scripts/build_chartoptions.sh
  COMMENT "Generating the chart option reference"
  VERBATIM)
