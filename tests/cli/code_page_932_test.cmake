# Runs the Windows name cases of code page 932.  Wine takes a process's code page from LC_ALL and names files in
# that locale's character set, so a Japanese UTF-8 locale is compiled into the work folder first (localedef, from
# the C library's locale sources).  Where it cannot be, the cases run in the usual code page and skip themselves.
# -D: PROGRAM (the test program), FILTER (GoogleTest filter), WORK_DIR, EMULATOR (its words joined by "|").
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND localedef -i ja_JP -f UTF-8 ${WORK_DIR}/ja_JP.UTF-8 OUTPUT_QUIET ERROR_QUIET)
if(EXISTS ${WORK_DIR}/ja_JP.UTF-8/LC_CTYPE)
  set(ENV{LOCPATH} ${WORK_DIR})
  set(ENV{LC_ALL} ja_JP.UTF-8)
else()
  message(STATUS "no Japanese locale could be made: the cases run in the usual code page")
endif()
string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND ${emulator} ${PROGRAM} --gtest_filter=${FILTER} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed: ${result}")
endif()
