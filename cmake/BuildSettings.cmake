# Values fixed when the program is built. Every copy built with the same
# settings behaves the same; change them with -D on the cmake command line.
set(DALVERO_UPDATE_HOST "update.dalvero.app" CACHE STRING "Host answering GET /update over HTTPS")
set(DALVERO_MAP_SCRIPT_HOST "https://api.map.baidu.com" CACHE STRING "Map provider's script loader")
set(DALVERO_MAP_MAIN_DOMAIN "map.baidu.com" CACHE STRING "Map provider's main domain")
set(DALVERO_MAP_STATIC_DOMAIN "bdimg.com" CACHE STRING "Map provider's static-resource domain")
# Key material and identity texts of the protected file formats. They are
# secrets of the build: never print them. Copies built with different values
# cannot read each other's files. The application RSA keys are kept only in
# stored form, enciphered under the program key; a key file matching another
# program key is made with scripts/make_app_rsa_keys.sh.
set(DALVERO_PROGRAM_KEY "Hyga1HELSmaJsDX0GPpsOvVFviM56MN1" CACHE STRING "Program key (32 printable characters)")
set(DALVERO_APP_RSA_KEYS_FILE "${CMAKE_SOURCE_DIR}/cmake/app_rsa_keys.txt" CACHE FILEPATH
    "Application RSA keys in stored form, one a line")
set(DALVERO_DEFAULT_SERVER_KEY "sSI9o5v1KynPD8eSSQpucHNKK2yAyE9L" CACHE STRING "Default server key (32 characters)")
set(DALVERO_DEFAULT_VIEW_CODE_PASSWORD "247775" CACHE STRING "Default view-code password (6 digits)")
set(DALVERO_ID_PROGRAM_NAME "Dalvero" CACHE STRING "Program name text (7 bytes)")
set(DALVERO_ID_MAKER_MARK "DLVRO" CACHE STRING "Maker mark (5 bytes)")
set(DALVERO_ID_OWNER "RGFsdmVybyBhdXRob3Jz" CACHE STRING "Owner text (Base64, 20 bytes)")
set(DALVERO_ID_SITE "aHR0cHM6Ly9kYWx2ZXJvLmlv" CACHE STRING "Site text (Base64, 24 bytes)")
set(DALVERO_ID_REPORT "cmVwb3J0QGRhbHZlcm8uYXBw" CACHE STRING "Report text (Base64, 24 bytes)")
mark_as_advanced(DALVERO_PROGRAM_KEY DALVERO_APP_RSA_KEYS_FILE DALVERO_DEFAULT_SERVER_KEY
                 DALVERO_DEFAULT_VIEW_CODE_PASSWORD)

# Checks a setting's length and alphabet without echoing its value.
function(dalvero_check_setting name length pattern)
  string(LENGTH "${${name}}" actual)
  if(NOT actual EQUAL length OR NOT "${${name}}" MATCHES "${pattern}")
    message(FATAL_ERROR "${name} must be ${length} characters matching ${pattern}")
  endif()
endfunction()
dalvero_check_setting(DALVERO_PROGRAM_KEY 32 "^[A-Za-z0-9!#-&(-/:-@^-`{-~]+$")
dalvero_check_setting(DALVERO_DEFAULT_SERVER_KEY 32 "^[A-Za-z0-9]+$")
dalvero_check_setting(DALVERO_DEFAULT_VIEW_CODE_PASSWORD 6 "^[0-9]+$")
dalvero_check_setting(DALVERO_ID_PROGRAM_NAME 7 "^[A-Za-z0-9 ._-]+$")
dalvero_check_setting(DALVERO_ID_MAKER_MARK 5 "^[A-Za-z0-9 ._-]+$")
dalvero_check_setting(DALVERO_ID_OWNER 20 "^[A-Za-z0-9+/]+=*$")
dalvero_check_setting(DALVERO_ID_SITE 24 "^[A-Za-z0-9+/]+=*$")
dalvero_check_setting(DALVERO_ID_REPORT 24 "^[A-Za-z0-9+/]+=*$")

file(STRINGS "${DALVERO_APP_RSA_KEYS_FILE}" DALVERO_APP_RSA_KEYS REGEX "^[A-Za-z0-9+/]+=*$")
list(LENGTH DALVERO_APP_RSA_KEYS DALVERO_APP_RSA_KEY_COUNT)
if(NOT DALVERO_APP_RSA_KEY_COUNT EQUAL 2)
  message(FATAL_ERROR "DALVERO_APP_RSA_KEYS_FILE must hold two Base64 lines")
endif()
list(GET DALVERO_APP_RSA_KEYS 0 DALVERO_APP_RSA_KEY_0)
list(GET DALVERO_APP_RSA_KEYS 1 DALVERO_APP_RSA_KEY_1)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${DALVERO_APP_RSA_KEYS_FILE}")

configure_file(${CMAKE_SOURCE_DIR}/cmake/build_settings.h.in
               ${CMAKE_BINARY_DIR}/generated/build_settings.h @ONLY)
