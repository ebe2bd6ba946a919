// Whether standard output is a terminal: ciphertext is not written to one unless asked for.
#pragma once

namespace brodix {

// True for an interactive terminal (Windows: a console); false for a file, a pipe, a device such as NUL.
bool stdout_is_terminal();

}  // namespace brodix
