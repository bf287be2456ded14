# libFuzzer targets, built with clang++ (the main build may use another compiler), each run by a CTest test
# for a bounded time on a corpus seeded from its SEEDS folders. Skipped when clang++ is missing; built by
# default in the sanitizer (test) tree only.
#
# velquin_fuzz_target(<name> SOURCES src... SEEDS folder)
#   A reader compiled from its own sources, without the project's libraries.
#
# velquin_linked_fuzz_target(<name> SOURCES src... LIBS lib... SEEDS folder... [DEPENDS target...]
#                            [DEFINITIONS def...] [SECONDS n] [ARGS libFuzzer-flag...])
#   A reader that needs the project's libraries. These are built in a second tree, the fuzz tree
#   (<build>/fuzz-tree: clang, ASan+UBSan, coverage on the project's own libraries), which the test
#   tree configures and builds as one step; the test tree only runs them.
include_guard(GLOBAL)
find_program(VELQUIN_CLANGXX NAMES clang++ clang++-14)
find_program(VELQUIN_CLANG NAMES clang clang-14)
option(VELQUIN_BUILD_FUZZ "Build and run the fuzz targets" ${VELQUIN_SANITIZE})
option(VELQUIN_FUZZ_TREE "This tree is the fuzz tree of another (set by that tree)" OFF)
set(VELQUIN_FUZZ_SECONDS 20 CACHE STRING "Seconds each source-built fuzz target runs in the tests")
set(VELQUIN_LINKED_FUZZ_SECONDS 5 CACHE STRING "Seconds each library-linked fuzz target runs in the tests")

# velquin_add_fuzz_test(<name> <executable> <seconds> [ARGS flag...] SEEDS folder...)
# The test that runs one fuzz executable. New inputs go to the build tree's corpus, which libFuzzer takes
# from the first folder named; the seeds are only read.
function(velquin_add_fuzz_test name executable seconds)
  cmake_parse_arguments(A "" "" "ARGS;SEEDS" ${ARGN})
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
  file(MAKE_DIRECTORY ${corpus})
  add_test(NAME ${name}
           COMMAND ${executable} -max_total_time=${seconds} -malloc_limit_mb=256 -print_final_stats=1
                   -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${name}- ${A_ARGS} ${corpus} ${A_SEEDS})
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 120)
endfunction()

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
  velquin_add_fuzz_test(${name} ${out} ${VELQUIN_FUZZ_SECONDS} SEEDS ${A_SEEDS})
endfunction()

function(velquin_linked_fuzz_target name)
  cmake_parse_arguments(A "" "SECONDS" "SOURCES;LIBS;SEEDS;DEPENDS;DEFINITIONS;ARGS" ${ARGN})
  if(VELQUIN_FUZZ_TREE)
    add_executable(${name} ${A_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${VELQUIN_WARNINGS} -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${A_LIBS})
    target_compile_definitions(${name} PRIVATE ${A_DEFINITIONS})
    if(A_DEPENDS)
      add_dependencies(${name} ${A_DEPENDS})
    endif()
    set_property(GLOBAL APPEND PROPERTY VELQUIN_LINKED_FUZZ_TARGETS ${name})
    return()
  endif()
  if(NOT VELQUIN_BUILD_TESTS OR NOT VELQUIN_BUILD_FUZZ OR NOT VELQUIN_CLANGXX OR NOT VELQUIN_CLANG)
    return()
  endif()
  if(NOT A_SECONDS)
    set(A_SECONDS ${VELQUIN_LINKED_FUZZ_SECONDS})
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  velquin_add_fuzz_test(${name} ${PROJECT_BINARY_DIR}/fuzz-tree/${folder}/${name} ${A_SECONDS}
                        ARGS ${A_ARGS} SEEDS ${A_SEEDS})
  set_property(GLOBAL APPEND PROPERTY VELQUIN_LINKED_FUZZ_TARGETS ${name})
endfunction()

# Runs once every folder has declared its targets. The fuzz tree gathers its targets under one name; the
# test tree configures and builds the fuzz tree as one step of its own build.
function(velquin_finish_fuzz_targets)
  get_property(targets GLOBAL PROPERTY VELQUIN_LINKED_FUZZ_TARGETS)
  if(NOT targets)
    return()
  endif()
  if(VELQUIN_FUZZ_TREE)
    # Coverage feedback from the project's own libraries; third-party code stays uninstrumented.
    foreach(lib basictools ziptool velquin_actions velquin_params velquin_processor velquin_midi velquin_midi_output
                velquin_preset wrapperlib_preset wrapperlib)
      if(TARGET ${lib})
        target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link)
      endif()
    endforeach()
    add_custom_target(velquin_linked_fuzz_targets DEPENDS ${targets})
    return()
  endif()
  include(ExternalProject)
  set(jobs $ENV{VELQUIN_JOBS})
  if(NOT jobs)
    set(jobs 4)
  endif()
  ExternalProject_Add(velquin_fuzz_tree
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${PROJECT_BINARY_DIR}/fuzz-tree
    CMAKE_GENERATOR ${CMAKE_GENERATOR}
    CMAKE_ARGS -DCMAKE_C_COMPILER=${VELQUIN_CLANG} -DCMAKE_CXX_COMPILER=${VELQUIN_CLANGXX}
               -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_C_FLAGS_DEBUG=-g -O1" "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1"
               -DVELQUIN_FUZZ_TREE=ON -DVELQUIN_SANITIZE=ON -DVELQUIN_BUILD_TESTS=OFF -DVELQUIN_BUILD_BENCH=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target velquin_linked_fuzz_targets -j ${jobs}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    USES_TERMINAL_CONFIGURE ON
    USES_TERMINAL_BUILD ON)
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL velquin_finish_fuzz_targets)
