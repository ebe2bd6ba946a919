# 32-bit Windows with mingw-w64 (posix threads): BRODIX1D.dll, its programs and tests.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Programs run under 32-bit wine whose loader runs under qemu-i386 (scripts/wine-i686/setup prepares it once),
# in a wine prefix of the build folder's own.
get_filename_component(BRODIX1D_WINE_I686_RUN "${CMAKE_CURRENT_LIST_DIR}/../../scripts/wine-i686/run" ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${BRODIX1D_WINE_I686_RUN} --prefix ${CMAKE_BINARY_DIR}/wineprefix)
include(${CMAKE_CURRENT_LIST_DIR}/windows-timestamp.cmake)
