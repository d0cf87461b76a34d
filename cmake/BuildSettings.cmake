# Values fixed when the program is built. Every copy built with the same
# settings behaves the same; change them with -D on the cmake command line.
set(DALVERO_UPDATE_HOST "update.dalvero.app" CACHE STRING "Host answering GET /update over HTTPS")
set(DALVERO_MAP_SCRIPT_HOST "https://api.map.baidu.com" CACHE STRING "Map provider's script loader")
set(DALVERO_MAP_MAIN_DOMAIN "map.baidu.com" CACHE STRING "Map provider's main domain")
set(DALVERO_MAP_STATIC_DOMAIN "bdimg.com" CACHE STRING "Map provider's static-resource domain")
configure_file(${CMAKE_SOURCE_DIR}/cmake/build_settings.h.in
               ${CMAKE_BINARY_DIR}/generated/build_settings.h @ONLY)
