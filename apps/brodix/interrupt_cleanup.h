// Scratch files that must not outlive an interruption: while a scratch file is registered here, SIGINT, SIGTERM,
// SIGHUP, SIGXFSZ and SIGPIPE (Windows: SIGINT, SIGTERM, SIGBREAK) remove it before the process ends with the
// conventional status 128 + the signal's number.
#pragma once

#include <string>

namespace brodix {

// Installs the handlers; called once at start.
void install_interrupt_cleanup();

// Registers an absolute path to remove on interruption; returns a slot for forget(), or -1 when every slot is
// taken (the file is then removed only on an orderly end).
int remember_scratch(const std::string &absolute_path);

// The file is gone or kept: an interruption no longer removes it.
void forget_scratch(int slot);

}  // namespace brodix
