# velquin_fuzz_target(<name> SOURCES src... SEEDS folder)
# A libFuzzer executable built with clang++ (the main build may use another compiler), and a CTest test
# that runs it for a bounded time on a corpus seeded from SEEDS. Skipped when clang++ is missing; built
# by default in the sanitizer (test) tree only.
include_guard(GLOBAL)
find_program(VELQUIN_CLANGXX NAMES clang++ clang++-14)
option(VELQUIN_BUILD_FUZZ "Build and run the fuzz targets" ${VELQUIN_SANITIZE})
set(VELQUIN_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzz target runs in the tests")

function(velquin_fuzz_target name)
  cmake_parse_arguments(A "" "SEEDS" "SOURCES" ${ARGN})
  if(NOT VELQUIN_BUILD_TESTS OR NOT VELQUIN_BUILD_FUZZ OR NOT VELQUIN_CLANGXX)
    return()
  endif()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/bin/${name})
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/bin)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/basictools/*.h ${PROJECT_SOURCE_DIR}/ziptool/src/*.h
       ${PROJECT_SOURCE_DIR}/jucevelquinlib/src/Preset/*.h)
  add_custom_command(OUTPUT ${out}
    COMMAND ${VELQUIN_CLANGXX} -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined
            -fno-sanitize-recover=undefined -I${PROJECT_SOURCE_DIR} ${A_SOURCES} -o ${out} -pthread -ldl
    DEPENDS ${A_SOURCES} ${headers}
    COMMENT "Building fuzz target ${name}"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${out})
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
  file(MAKE_DIRECTORY ${corpus})
  # New inputs go to the build tree's corpus; the seeds are only read.
  add_test(NAME ${name}
           COMMAND ${out} -max_total_time=${VELQUIN_FUZZ_SECONDS} -malloc_limit_mb=256 -print_final_stats=1
                   -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${name}- ${corpus} ${A_SEEDS})
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 120)
endfunction()
