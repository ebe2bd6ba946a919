// What standard output is: a terminal (ciphertext is not written to one unless asked for), or a pipe whose
// reader has gone.
#pragma once

namespace brodix {

// True for an interactive terminal (Windows: a console); false for a file, a pipe, a device such as NUL.
bool stdout_is_terminal();

// True when writes to standard output have failed because it is a pipe whose reading end is closed (`brodix crc
// --all * | more`, quit early).  Linux ends such a process by SIGPIPE, quietly; on Windows brodix asks the
// system, so as to end as quietly.  Always false on POSIX systems.
bool stdout_reader_gone();

}  // namespace brodix
