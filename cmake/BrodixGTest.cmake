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

# brodix_test_program(TARGET): what every test program gets.  With BRODIX1D_QUICK_TEST_BUILD the program's own
# sources are compiled without optimisation (line tables only) and with GoogleTest's header precompiled, which
# halves the build of the test programs; the module and the libraries they test keep the build type's flags.
function(brodix_test_program target)
  brodix_warnings(${target})
  if(NOT BRODIX1D_QUICK_TEST_BUILD)
    return()
  endif()
  if(MSVC)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:/Od>)
  else()
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-O0 -g1>)
  endif()
  target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:<gtest/gtest.h$<ANGLE-R>>")
endfunction()
