# velquin_library(<name> [DEPS lib...] [TEST_DEPS lib...] [EXCLUDE regex...])
# One static library per folder: every .cpp/.h under the folder except tests/ and fuzz/, and except the
# paths that match an EXCLUDE regex (parts of the folder built as a library of their own).
# Every tests/*.cpp (not tests/fuzz) goes into one GoogleTest executable <name>_tests.
function(velquin_library name)
  cmake_parse_arguments(A "" "" "DEPS;TEST_DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER srcs EXCLUDE REGEX "/tests/")
  foreach(pattern ${A_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "${pattern}")
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${VELQUIN_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  velquin_tests(${name} DEPS ${name} ${A_TEST_DEPS})
endfunction()

# velquin_tests(<name> DEPS lib... [DIR folder]): <name>_tests from the *.cpp of DIR (default: tests/ of the
# current folder), with DIR/data as the test data folder.
function(velquin_tests name)
  cmake_parse_arguments(A "" "DIR" "DEPS" ${ARGN})
  if(NOT VELQUIN_BUILD_TESTS)
    return()
  endif()
  if(NOT A_DIR)
    set(A_DIR ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  endif()
  file(GLOB tsrcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp)
  if(NOT tsrcs)
    return()
  endif()
  add_executable(${name}_tests ${tsrcs})
  target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR} ${A_DIR})
  target_compile_options(${name}_tests PRIVATE ${VELQUIN_WARNINGS})
  target_link_libraries(${name}_tests PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name}_tests PRIVATE
      VELQUIN_TEST_DATA_DIR="${A_DIR}/data"
      VELQUIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      VELQUIN_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS ${name})
endfunction()
