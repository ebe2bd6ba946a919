# Compiles C and C++ through ccache where it is installed (BRODIX1D_CCACHE, on by default), so that a build that
# has been compiled before, in this folder or in another clone, takes its objects from the cache.
#
# The launcher runs ccache with settings of its own in the environment, whatever the user's ccache.conf says (the
# cache folder, its size and everything else stay the user's):
# - base_dir is the source tree: absolute paths under it (sources, -I folders, the build folders inside it) are
#   hashed and compiled as paths relative to the working folder, the same in every clone;
# - -fdebug-prefix-map maps the source tree to `.` in the debug information, so that the working folder enters the
#   hash as a path relative to the tree and an object taken from another clone names no folder of that clone;
# - the sloppiness that precompiled headers need (pch_defines, time_macros), and no refusal of headers whose time
#   stamps are recent (every file of a fresh clone is), and GCC's -fpch-preprocess so that ccache sees which
#   precompiled header a source uses.
# A launcher chosen by the user (-DCMAKE_<LANG>_COMPILER_LAUNCHER or the environment variable of that name) is
# kept, unless it is a plain `ccache`, which gets the settings above.
option(BRODIX1D_CCACHE "Compile through ccache when it is found" ON)
if(NOT BRODIX1D_CCACHE)
  return()
endif()

set(brodix_ccache_languages "")
foreach(lang C CXX)
  set(launcher "${CMAKE_${lang}_COMPILER_LAUNCHER}")
  if(launcher STREQUAL "")
    list(APPEND brodix_ccache_languages ${lang})
  else()
    list(LENGTH launcher n)
    get_filename_component(name "${launcher}" NAME)
    if(n EQUAL 1 AND name STREQUAL "ccache")
      list(APPEND brodix_ccache_languages ${lang})
    endif()
  endif()
endforeach()
if(NOT brodix_ccache_languages)
  return()
endif()

find_program(BRODIX1D_CCACHE_PROGRAM ccache)
mark_as_advanced(BRODIX1D_CCACHE_PROGRAM)
if(NOT BRODIX1D_CCACHE_PROGRAM)
  return()
endif()

foreach(lang IN LISTS brodix_ccache_languages)
  set(CMAKE_${lang}_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}"
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime" ${BRODIX1D_CCACHE_PROGRAM})
  if(CMAKE_${lang}_COMPILER_ID MATCHES "GNU|Clang")
    add_compile_options("$<$<COMPILE_LANGUAGE:${lang}>:-fdebug-prefix-map=${PROJECT_SOURCE_DIR}=.>")
  endif()
  if(CMAKE_${lang}_COMPILER_ID STREQUAL "GNU")
    add_compile_options("$<$<COMPILE_LANGUAGE:${lang}>:-fpch-preprocess>")
  endif()
endforeach()
# C++ through ccache: the precompiled test header takes it into account (cmake/BrodixGTest.cmake).
if(CXX IN_LIST brodix_ccache_languages)
  set(BRODIX1D_CCACHE_LAUNCHER ON)
endif()
message(STATUS "Compiling through ccache: ${BRODIX1D_CCACHE_PROGRAM}")
