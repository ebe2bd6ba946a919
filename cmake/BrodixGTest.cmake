# GoogleTest: Debian's prebuilt libraries on the native target, built from Debian's sources for cross targets.
if(CMAKE_CROSSCOMPILING)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
else()
  find_package(GTest REQUIRED)
endif()

# The test programs' own sources are compiled without optimisation (line tables only) with BRODIX1D_QUICK_TEST_BUILD;
# the module and the libraries they test keep the build type's flags.
function(brodix_quick_test_flags target)
  if(MSVC)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:/Od>)
  else()
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-O0 -g1>)
  endif()
endfunction()

# One precompiled header for every test program: GoogleTest's header and the standard headers that most tests
# include, made once by a target of its own (an object library compiled as the programs are: their flags, their
# position-independent form, GoogleTest's definitions and none of the project's, so that it holds for every
# program whatever definitions the program adds).  Made once, it takes a test source a third of its time.
#
# Not with Clang under ccache: Clang's precompiled header records the absolute paths and times of the files it was
# made from, so it and every source that uses it would be compiled again in each new build folder, where without
# it the sources come from the cache.
set(brodix_test_pch OFF)
if(BRODIX1D_QUICK_TEST_BUILD AND NOT (BRODIX1D_CCACHE_LAUNCHER AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
  set(brodix_test_pch ON)
  set(pch_source ${CMAKE_CURRENT_BINARY_DIR}/brodix1d_test_pch.cpp)
  file(CONFIGURE OUTPUT ${pch_source} CONTENT "// Compiled to make the test programs' precompiled header.\n")
  add_library(brodix1d_test_pch OBJECT ${pch_source})
  set_target_properties(brodix1d_test_pch PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(brodix1d_test_pch PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
  target_link_libraries(brodix1d_test_pch PRIVATE GTest::gtest)
  brodix_warnings(brodix1d_test_pch)
  brodix_quick_test_flags(brodix1d_test_pch)
  foreach(header gtest/gtest.h cstdint cstring filesystem fstream string vector)
    target_precompile_headers(brodix1d_test_pch PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:<${header}$<ANGLE-R>>")
  endforeach()
endif()

# brodix_test_program(TARGET): what every test program gets: the project's warnings and, with
# BRODIX1D_QUICK_TEST_BUILD, the quick flags and the shared precompiled header.
function(brodix_test_program target)
  brodix_warnings(${target})
  if(NOT BRODIX1D_QUICK_TEST_BUILD)
    return()
  endif()
  brodix_quick_test_flags(${target})
  if(brodix_test_pch)
    target_precompile_headers(${target} REUSE_FROM brodix1d_test_pch)
  endif()
endfunction()
