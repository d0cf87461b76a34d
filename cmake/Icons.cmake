# Renders the drawn application icon (packaging/app.dalvero.Dalvero.svg) to
# the PNG sizes that desktops and the window use, and carries them in the
# program as GResources for the window icon.
find_program(DALVERO_RSVG_CONVERT rsvg-convert REQUIRED)
set(DALVERO_ICON_SVG ${CMAKE_SOURCE_DIR}/packaging/app.dalvero.Dalvero.svg)
set(DALVERO_ICON_SIZES 16 24 32 48 64 128 256)
set(DALVERO_ICON_DIR ${CMAKE_BINARY_DIR}/generated/icons)

set(DALVERO_ICON_PNGS)
set(DALVERO_ICON_RESOURCE_LINES "")
foreach(size IN LISTS DALVERO_ICON_SIZES)
  set(png ${DALVERO_ICON_DIR}/${size}.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DALVERO_ICON_DIR}
    COMMAND ${DALVERO_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${DALVERO_ICON_SVG}
    DEPENDS ${DALVERO_ICON_SVG}
    VERBATIM)
  list(APPEND DALVERO_ICON_PNGS ${png})
  string(APPEND DALVERO_ICON_RESOURCE_LINES "    <file>${size}.png</file>\n")
endforeach()
add_custom_target(dalvero_icons ALL DEPENDS ${DALVERO_ICON_PNGS})

if(DALVERO_BUILD_SHELL)
  find_program(DALVERO_GLIB_COMPILE_RESOURCES glib-compile-resources REQUIRED)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/icons.gresource.xml.in ${DALVERO_ICON_DIR}/icons.gresource.xml @ONLY)
  set(DALVERO_ICON_RESOURCES ${CMAKE_BINARY_DIR}/generated/icon_resources.c)
  add_custom_command(
    OUTPUT ${DALVERO_ICON_RESOURCES}
    COMMAND ${DALVERO_GLIB_COMPILE_RESOURCES} --generate-source --sourcedir=${DALVERO_ICON_DIR}
            --target=${DALVERO_ICON_RESOURCES} ${DALVERO_ICON_DIR}/icons.gresource.xml
    DEPENDS ${DALVERO_ICON_PNGS} ${DALVERO_ICON_DIR}/icons.gresource.xml
    VERBATIM)
endif()
