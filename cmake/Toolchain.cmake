# Compiler cache, linker, warnings and sanitizers shared by every target.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

# lld links the sanitized test programs several times faster than the default linker.
find_program(VELQUIN_LLD ld.lld)
if(VELQUIN_LLD)
  add_link_options(-fuse-ld=lld)
endif()

if(VELQUIN_SANITIZE AND VELQUIN_TSAN)
  message(FATAL_ERROR "VELQUIN_SANITIZE and VELQUIN_TSAN are exclusive")
endif()
if(VELQUIN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # Each test is a process of its own: a position-independent program applies millions of relocations to
  # start (a quarter of a short test's time); one at a fixed address applies none. ThreadSanitizer wants PIE.
  string(APPEND CMAKE_EXE_LINKER_FLAGS " -no-pie")
endif()
if(VELQUIN_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
# Sanitized code runs its tests several times faster at -O1, and its reports stay readable (the parts
# themselves choose again: cmake/VelquinLibrary.cmake).
if(VELQUIN_SANITIZE OR VELQUIN_TSAN)
  add_compile_options($<$<CONFIG:Debug>:-O1>)
endif()
# A sanitizer's report needs functions, files and lines only: full debug information made every compile a
# fifth slower, every test program's link several times larger, and the test tree 22 GB.
if((VELQUIN_SANITIZE OR VELQUIN_TSAN) AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(CMAKE_C_FLAGS_DEBUG "-gline-tables-only")
  set(CMAKE_CXX_FLAGS_DEBUG "-gline-tables-only")
endif()
# With clang, a sanitized shared object takes the runtime from the program that loads it.
set(VELQUIN_MODULE_NO_UNDEFINED ON)
if((VELQUIN_SANITIZE OR VELQUIN_TSAN) AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(VELQUIN_MODULE_NO_UNDEFINED OFF)
endif()

# Our own code gets warnings; third-party targets opt out through velquin_quiet_target().
set(VELQUIN_WARNINGS -Wall -Wextra -Wno-unused-parameter)
# The sanitized trees the test command builds with clang fail on a warning in our own code. The Release
# tree stays warning-free too but does not fail on one: it is what a packager builds, with whatever gcc
# comes, whose optimiser brings new flow warnings of its own with every version.
if(VELQUIN_SANITIZE OR VELQUIN_TSAN)
  set(velquin_werror_default ON)
else()
  set(velquin_werror_default OFF)
endif()
option(VELQUIN_WERROR "Treat warnings in our own code as errors" ${velquin_werror_default})
if(VELQUIN_WERROR)
  list(APPEND VELQUIN_WARNINGS -Werror)
endif()
function(velquin_quiet_target target)
  target_compile_options(${target} PRIVATE -w)
endfunction()
