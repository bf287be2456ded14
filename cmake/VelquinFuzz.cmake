# libFuzzer targets, each run by a CTest test for a bounded time on a corpus seeded from its SEEDS folders.
# They are built in the sanitizer (test) tree when its compiler is clang (scripts/build.sh makes it so): the
# tree's own libraries serve the GoogleTest programs and the fuzz targets alike. Skipped with other compilers.
#
# velquin_fuzz_target(<name> SOURCES src... SEEDS folder)
#   A reader compiled from its own sources, without the project's libraries.
#
# velquin_linked_fuzz_target(<name> SOURCES src... LIBS lib... SEEDS folder... [DEPENDS target...]
#                            [DEFINITIONS def...] [SECONDS n] [ARGS libFuzzer-flag...])
#   A reader that needs the project's libraries. Every part of the project it links, directly or not, is
#   compiled with libFuzzer's coverage (-fsanitize=fuzzer-no-link); third-party code stays uninstrumented.
include_guard(GLOBAL)
option(VELQUIN_BUILD_FUZZ "Build and run the fuzz targets" ${VELQUIN_SANITIZE})
set(VELQUIN_FUZZ_SECONDS 20 CACHE STRING "Seconds each source-built fuzz target runs in the tests")
set(VELQUIN_LINKED_FUZZ_SECONDS 5 CACHE STRING "Seconds each library-linked fuzz target runs in the tests")

function(velquin_fuzz_enabled out)
  if(VELQUIN_BUILD_TESTS AND VELQUIN_BUILD_FUZZ AND VELQUIN_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(${out} ON PARENT_SCOPE)
  else()
    set(${out} OFF PARENT_SCOPE)
  endif()
endfunction()

# velquin_add_fuzz_test(<name> <seconds> [ARGS flag...] SEEDS folder...)
# The executable <name> and the test that runs it. New inputs go to the build tree's corpus, which libFuzzer
# takes from the first folder named; the seeds are only read.
function(velquin_add_fuzz_test name seconds)
  cmake_parse_arguments(A "" "" "ARGS;SEEDS" ${ARGN})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
  file(MAKE_DIRECTORY ${corpus})
  add_test(NAME ${name}
           COMMAND ${name} -max_total_time=${seconds} -malloc_limit_mb=256 -print_final_stats=1
                   -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${name}- ${A_ARGS} ${corpus} ${A_SEEDS})
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 120 COST ${seconds} RESOURCE_GROUPS ${VELQUIN_TEST_RESOURCE})
endfunction()

function(velquin_fuzz_target name)
  cmake_parse_arguments(A "" "SEEDS" "SOURCES" ${ARGN})
  velquin_fuzz_enabled(enabled)
  if(NOT enabled)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${VELQUIN_WARNINGS})
  target_link_libraries(${name} PRIVATE ${CMAKE_DL_LIBS} pthread)
  velquin_add_fuzz_test(${name} ${VELQUIN_FUZZ_SECONDS} SEEDS ${A_SEEDS})
endfunction()

function(velquin_linked_fuzz_target name)
  cmake_parse_arguments(A "" "SECONDS" "SOURCES;LIBS;SEEDS;DEPENDS;DEFINITIONS;ARGS" ${ARGN})
  velquin_fuzz_enabled(enabled)
  if(NOT enabled)
    return()
  endif()
  if(NOT A_SECONDS)
    set(A_SECONDS ${VELQUIN_LINKED_FUZZ_SECONDS})
  endif()
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${VELQUIN_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_compile_definitions(${name} PRIVATE ${A_DEFINITIONS})
  if(A_DEPENDS)
    add_dependencies(${name} ${A_DEPENDS})
  endif()
  velquin_add_fuzz_test(${name} ${A_SECONDS} ARGS ${A_ARGS} SEEDS ${A_SEEDS})
  set_property(GLOBAL APPEND PROPERTY VELQUIN_LINKED_FUZZ_LIBS ${A_LIBS})
endfunction()

# Runs once every folder has declared its targets: the parts the linked targets name get libFuzzer's
# coverage instrumentation, and so do the parts those reach that have no GUI (the editor's code, which
# the readers don't run, stays as fast as the widget tests need it).
function(velquin_finish_fuzz_targets)
  get_property(named GLOBAL PROPERTY VELQUIN_LINKED_FUZZ_LIBS)
  set(pending ${named})
  set(seen "")
  set(reached "")
  while(pending)
    list(POP_FRONT pending lib)
    if(NOT TARGET ${lib} OR lib IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${lib})
    get_target_property(kind ${lib} VELQUIN_GRAPH_KIND)
    if(NOT kind STREQUAL "part")
      continue()
    endif()
    if(NOT lib IN_LIST named)
      velquin_links(gui ${lib} velquin_juce_gui)
      if(gui)
        continue()
      endif()
    endif()
    list(APPEND reached $<TARGET_FILE:${lib}>)
    target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link $<$<CONFIG:Debug>:-O1>)
    get_target_property(deps ${lib} LINK_LIBRARIES)
    if(deps)
      list(APPEND pending ${deps})
    endif()
  endwhile()
  # Each of those parts, as the tree built it, must hold the coverage hooks.
  if(reached)
    list(JOIN reached "|" libraries)
    add_test(NAME fuzz_libraries_have_coverage
             COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIBRARIES=${libraries}
                     -P ${PROJECT_SOURCE_DIR}/cmake/CheckFuzzCoverage.cmake)
    set_tests_properties(fuzz_libraries_have_coverage PROPERTIES LABELS fuzz)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL velquin_finish_fuzz_targets)
