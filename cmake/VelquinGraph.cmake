# The part map that the dependency check (tools/graphcheck) reads beside CMake's --graphviz output:
# every registered target with its kind and source files, in <binary dir>/velquin-parts.txt.
#   velquin_graph_register(<target> KIND part|test|platform)
#   velquin_graph_write()   once, at the end of the top-level CMakeLists.txt
include_guard(GLOBAL)

function(velquin_graph_register target)
  cmake_parse_arguments(A "" "KIND" "" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY VELQUIN_GRAPH_TARGETS "${target}")
  set_property(TARGET ${target} PROPERTY VELQUIN_GRAPH_KIND "${A_KIND}")
endfunction()

function(velquin_graph_write)
  get_property(targets GLOBAL PROPERTY VELQUIN_GRAPH_TARGETS)
  set(lines "root\t${PROJECT_SOURCE_DIR}\n")
  foreach(target ${targets})
    get_target_property(kind ${target} VELQUIN_GRAPH_KIND)
    get_target_property(dir ${target} SOURCE_DIR)
    # Sources as given: relative ones are relative to the target's folder.
    string(APPEND lines "target\t${target}\t${kind}\t${dir}\t$<JOIN:$<TARGET_PROPERTY:${target},SOURCES>,\t>\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/velquin-parts.txt CONTENT "${lines}")
endfunction()
