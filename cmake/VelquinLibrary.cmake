# Our libraries: one static library per part of the system, each with its own GoogleTest executable.
# Which target may use which is checked by tools/graphcheck (allowed-edges.txt).
include(${CMAKE_CURRENT_LIST_DIR}/VelquinGraph.cmake)

# velquin_sources(<out> FOLDERS dir... [RECURSE] [EXCLUDE regex...])
# The .cpp/.h files of the folders (relative to the current source folder), of their subfolders too with
# RECURSE; never anything under tests/ or fuzz/; files whose path matches an EXCLUDE regex are left out.
function(velquin_sources out)
  cmake_parse_arguments(A "RECURSE" "" "FOLDERS;EXCLUDE" ${ARGN})
  set(found "")
  foreach(folder ${A_FOLDERS})
    set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
    if(A_RECURSE)
      file(GLOB_RECURSE files CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    else()
      file(GLOB files CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    endif()
    list(APPEND found ${files})
  endforeach()
  list(FILTER found EXCLUDE REGEX "/(tests|fuzz)/")
  foreach(regex ${A_EXCLUDE})
    list(FILTER found EXCLUDE REGEX "${regex}")
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# velquin_take(<out> <pool> <regex>): moves the files of list <pool> whose name matches <regex> to <out>.
function(velquin_take out pool regex)
  set(taken "")
  set(left "")
  foreach(file ${${pool}})
    get_filename_component(name ${file} NAME)
    if(name MATCHES "${regex}")
      list(APPEND taken ${file})
    else()
      list(APPEND left ${file})
    endif()
  endforeach()
  set(${out} ${taken} PARENT_SCOPE)
  set(${pool} ${left} PARENT_SCOPE)
endfunction()

# velquin_part(<name> SOURCES file... [DEPS lib...] [TESTS file...] [TEST_DEPS lib...])
# The static library <name> and, when TESTS are given, <name>_tests. Without SOURCES (a part whose
# folder is still empty) nothing is built.
function(velquin_part name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;TESTS;TEST_DEPS" ${ARGN})
  if(NOT A_SOURCES)
    return()
  endif()
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${VELQUIN_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  velquin_graph_register(${name} KIND part)
  if(A_TESTS)
    velquin_tests(${name} SOURCES ${A_TESTS} DEPS ${name} ${A_TEST_DEPS})
  endif()
endfunction()

# velquin_library(<name> [DEPS lib...] [TEST_DEPS lib...])
# A part that is a whole folder: every .cpp/.h under the current folder except tests/ and fuzz/, with
# every tests/*.cpp in <name>_tests.
function(velquin_library name)
  cmake_parse_arguments(A "" "" "DEPS;TEST_DEPS" ${ARGN})
  velquin_sources(srcs FOLDERS . RECURSE)
  file(GLOB tsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  velquin_part(${name} SOURCES ${srcs} DEPS ${A_DEPS} TESTS ${tsrcs} TEST_DEPS ${A_TEST_DEPS})
endfunction()

# velquin_tests(<name> SOURCES file... DEPS lib...): the GoogleTest executable <name>_tests, its tests
# labelled <name>. Test files see their own folder and tests/data of the current folder.
function(velquin_tests name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT VELQUIN_BUILD_TESTS OR NOT A_SOURCES)
    return()
  endif()
  set(dirs "")
  foreach(file ${A_SOURCES})
    get_filename_component(dir ${file} DIRECTORY)
    list(APPEND dirs ${dir})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  add_executable(${name}_tests ${A_SOURCES})
  target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR} ${dirs})
  target_compile_options(${name}_tests PRIVATE ${VELQUIN_WARNINGS})
  target_link_libraries(${name}_tests PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name}_tests PRIVATE
      VELQUIN_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
      VELQUIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      VELQUIN_BINARY_DIR="${PROJECT_BINARY_DIR}")
  velquin_graph_register(${name}_tests KIND test)
  gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS ${name})
endfunction()
