# The fuzz build: everything compiled with clang's sanitizers (address and
# undefined behaviour, every report fatal) and libFuzzer's coverage hooks, so
# the targets in fuzz/ test the very library targets the program links.
# Configured by scripts/fuzz.sh into a build folder of its own.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "DALVERO_BUILD_FUZZ needs clang (libFuzzer); set CMAKE_CXX_COMPILER=clang++-16")
endif()
set(DALVERO_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=undefined)
add_compile_options(${DALVERO_SANITIZERS} -fsanitize=fuzzer-no-link -fno-omit-frame-pointer)
add_link_options(${DALVERO_SANITIZERS})
# libstdc++ 12 offers <expected> only when __cpp_concepts claims complete
# C++20 concepts; clang 16 implements all that <expected> uses.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-U__cpp_concepts> $<$<COMPILE_LANGUAGE:CXX>:-D__cpp_concepts=202002L>)
