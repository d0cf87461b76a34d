# Fails the build when the licence notices (templates/static/license.txt)
# and the libraries the program uses disagree. Run with cmake -P:
#   -DNOTICES=license.txt -DCMAKELISTS=CMakeLists.txt -DPACKAGE_JSON=package.json -DSTAMP=out
#
# A notices line names the packages it covers in square brackets:
#   - SQLite [SQLite3]: public domain
#   - Vue 3 [vue]: MIT License
# The packages used are the find_package() and pkg_check_modules() modules
# of CMakeLists.txt (build tools and test-only packages excepted) and the
# "dependencies" of the front end's package.json. Every one must be named
# in the notices, and every name in brackets must still be used. Lines
# without brackets (libraries that come in with another one) are not checked.
cmake_minimum_required(VERSION 3.25)

set(not_shipped PkgConfig Threads GTest benchmark)
set(pkg_keywords REQUIRED QUIET IMPORTED_TARGET GLOBAL NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH)

# --- what the program uses ---------------------------------------------------
set(used)
file(READ "${CMAKELISTS}" cmake_text)
string(REGEX MATCHALL "find_package\\([A-Za-z0-9_]+" calls "${cmake_text}")
foreach(call IN LISTS calls)
  string(REPLACE "find_package(" "" name "${call}")
  if(NOT name IN_LIST not_shipped)
    list(APPEND used "${name}")
  endif()
endforeach()
string(REGEX MATCHALL "pkg_check_modules\\([^)]*\\)" calls "${cmake_text}")
foreach(call IN LISTS calls)
  string(REGEX REPLACE "^pkg_check_modules\\(|\\)$" "" args "${call}")
  string(REGEX REPLACE "[ \t\r\n]+" ";" args "${args}")
  list(POP_FRONT args)  # the variable prefix
  foreach(arg IN LISTS args)
    if(arg STREQUAL "" OR arg IN_LIST pkg_keywords)
      continue()
    endif()
    string(REGEX REPLACE "[<>=].*$" "" arg "${arg}")  # a version constraint
    list(APPEND used "${arg}")
  endforeach()
endforeach()

file(READ "${PACKAGE_JSON}" package_text)
string(JSON count ERROR_VARIABLE no_dependencies LENGTH "${package_text}" dependencies)
if(NOT no_dependencies)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON name MEMBER "${package_text}" dependencies ${i})
    list(APPEND used "${name}")
  endforeach()
endif()
list(REMOVE_DUPLICATES used)

# --- what the notices name ---------------------------------------------------
set(named)
file(STRINGS "${NOTICES}" lines)
foreach(line IN LISTS lines)
  string(FIND "${line}" "[" open)
  string(FIND "${line}" "]" close)
  if(open EQUAL -1 OR close LESS open)
    continue()
  endif()
  math(EXPR start "${open} + 1")
  math(EXPR length "${close} - ${start}")
  string(SUBSTRING "${line}" ${start} ${length} ids)
  string(REPLACE "," ";" ids "${ids}")
  foreach(id IN LISTS ids)
    string(STRIP "${id}" id)
    if(NOT id STREQUAL "")
      list(APPEND named "${id}")
    endif()
  endforeach()
endforeach()

# --- compare -----------------------------------------------------------------
set(problems "")
foreach(name IN LISTS used)
  if(NOT name IN_LIST named)
    string(APPEND problems "\n  ${name} is used but has no licence line: add \"- <Name> [${name}]: <licence>\"")
  endif()
endforeach()
foreach(name IN LISTS named)
  if(NOT name IN_LIST used)
    string(APPEND problems "\n  [${name}] is named but no longer used: remove it")
  endif()
endforeach()
if(problems)
  message(FATAL_ERROR "The licence notices ${NOTICES} do not match the libraries used:${problems}")
endif()
file(WRITE "${STAMP}" "checked\n")
