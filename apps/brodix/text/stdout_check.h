// Output to standard output that stops at the first write that fails, with the system's reason for it: the
// reason is taken at once, before later calls can change errno, so that every command says the same words
// for the same failure ("No space left on device", "Broken pipe").
#pragma once

namespace brodix {

// Throws failure ("cannot write standard output: <reason>") when a write to standard output has failed; called
// right after the printf or flush that may have failed.
void check_stdout();

// Flushes standard output and checks it.
void flush_stdout();

}  // namespace brodix
