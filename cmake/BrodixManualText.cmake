# cmake -DGROFF=groff -DIN=brodix.1 -DOUT=brodix.txt -P BrodixManualText.cmake
# The manual page as plain text for Windows readers: formatted by groff for an 80-column ASCII terminal, without
# escape sequences or overstriking, with Windows line ends.
execute_process(COMMAND ${GROFF} -man -Tascii -P-c -P-b -P-o -P-u ${IN}
                OUTPUT_VARIABLE text ERROR_VARIABLE errors RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR text STREQUAL "")
  message(FATAL_ERROR "groff could not format ${IN}: ${errors}")
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
