// Scratch files that must not outlive an interruption: while a scratch file is registered here, every signal
// whose default action ends the process and that comes from outside it (SIGINT, SIGTERM, SIGHUP, SIGQUIT,
// SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPIPE, SIGPOLL, SIGPWR, SIGSTKFLT and the
// real-time signals; Windows: Ctrl+C, Ctrl+Break, the console window closed, logoff, shutdown, and SIGTERM
// raised within the process) removes it, and the process then ends by the signal itself (its default action),
// so that the parent sees what ended it; on Windows with STATUS_CONTROL_C_EXIT, as the system's own handler
// ends it.  A second event while the first is handled waits for the removal to finish.
#pragma once

#include <string>

#if !defined(_WIN32)
#include <signal.h>
#endif

namespace brodix {

// Installs the handlers; called once at start.
void install_interrupt_cleanup();

// Registers an absolute path to remove on interruption; returns a slot for forget(), or -1 when every slot is
// taken (the file is then removed only on an orderly end).
int remember_scratch(const std::string &absolute_path);
#if !defined(_WIN32)
// The same for the entry `name` of an open folder, removed relative to that folder (which must stay open while
// the entry is registered).
int remember_scratch(int folder, const std::string &name);
#endif

// The file is gone or kept: an interruption no longer removes it.
void forget_scratch(int slot);

// Holds the handled signals back in the calling thread for the life of the object: a signal that comes in the
// meantime is handled when the object ends.  Around the creation of a scratch file and its registration (and
// around its removal and release), so that no signal falls between the two.  A thread started while one is alive
// starts with the signals held back; see let_own_write_signals_through().
class interrupts_held {
public:
    interrupts_held();
    interrupts_held(const interrupts_held &) = delete;
    interrupts_held &operator=(const interrupts_held &) = delete;
    ~interrupts_held();

private:
#if !defined(_WIN32)
    sigset_t old_;
#endif
};

// For a thread that writes but makes no scratch files, started under interrupts_held: the signals that its own
// writes raise (SIGXFSZ beyond the file size limit, SIGPIPE on a closed pipe) reach it, the others stay with the
// thread that makes the scratch files.
void let_own_write_signals_through();

}  // namespace brodix
