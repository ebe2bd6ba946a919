# cmake -DGROFF=groff -DIN=brodix.1 -DOUT=brodix.txt -P BrodixManualText.cmake
# The manual page as plain text for Windows readers: its tables laid out by groff's table preprocessor (-t), then
# formatted for an 80-column ASCII terminal without escape sequences or overstriking (bold, underline), with
# Windows line ends.
execute_process(COMMAND ${GROFF} -t -man -Tascii -P-c -P-b -P-o -P-u ${IN}
                OUTPUT_VARIABLE text ERROR_VARIABLE errors RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR text STREQUAL "")
  message(FATAL_ERROR "groff could not format ${IN}: ${errors}")
endif()
if(NOT errors STREQUAL "")
  message(WARNING "groff, formatting ${IN}: ${errors}")
endif()
# Should a formatter still overstrike (a character, a backspace, a character), the last character stays.
string(ASCII 8 backspace)
string(REGEX REPLACE "[^\n]${backspace}" "" text "${text}")
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
