#include "files/interrupt_cleanup.h"

#include <atomic>
#include <csignal>
#include <cstring>

#include "files/system_names.h"

#if defined(_WIN32)
#include <io.h>
#include <stdlib.h>
#include <windows.h>
#else
#include <pthread.h>
#include <unistd.h>
#endif

namespace brodix {
namespace {

// A fixed table, so that the handler neither allocates nor follows pointers that may be half updated.  A slot is
// claimed (free -> writing), its path written, and then published (writing -> published, a release store); the
// handler removes only published paths (an acquire load), and a slot is made free before its path changes.
constexpr int slot_count = 8;
constexpr std::size_t path_capacity = 4096;

enum slot_state : int { slot_free = 0, slot_writing = 1, slot_published = 2 };

#if defined(_WIN32)
using path_char = wchar_t;  // the name as the system's wide-character functions take it
#else
using path_char = char;
#endif

struct slot {
    std::atomic<int> state{slot_free};
    int folder = -1;  // POSIX: the open folder that `path` is relative to, or -1 for an absolute path
    path_char path[path_capacity] = {};
};

slot slots[slot_count];
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots' states");

#if defined(_WIN32)
// Ctrl+C, Ctrl+Break, the console window closed, logoff and shutdown reach a console handler of the process on
// a thread of its own; a termination raised within the process reaches the runtime's SIGTERM.
constexpr int handled[] = {SIGTERM};
#else
// Every signal that another process (or the system, on a limit) may send and whose default action ends the
// process; the real-time signals are added at run time.  The faults that a program raises on itself (SIGSEGV,
// SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS) are left to their default action.
constexpr int handled[] = {
    SIGINT,    SIGTERM, SIGHUP, SIGXFSZ, SIGPIPE, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
#if defined(SIGPOLL)
    SIGPOLL,
#endif
#if defined(SIGPWR)
    SIGPWR,
#endif
#if defined(SIGSTKFLT)
    SIGSTKFLT,
#endif
};

// The handled signals with the real-time ones.
sigset_t handled_set() {
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : handled) sigaddset(&set, sig);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&set, sig);
#endif
    return set;
}
#endif

#if defined(_WIN32)
// Set by the first handler that ends the process.
std::atomic<int> ending{0};
#endif

void remove_published() {
    for (slot &s : slots) {
        if (s.state.load(std::memory_order_acquire) != slot_published) continue;
#if defined(_WIN32)
        DeleteFileW(s.path);
#else
        if (s.folder >= 0)
            ::unlinkat(s.folder, s.path, 0);
        else
            ::unlink(s.path);
#endif
    }
}

extern "C" void on_interrupt(int sig) {
#if defined(_WIN32)
    if (ending.exchange(1) != 0) Sleep(INFINITE);
#endif
    remove_published();
#if defined(_WIN32)
    // The status with which the system's own handler ends a process on a console event.
    (void)sig;
    _exit(static_cast<int>(STATUS_CONTROL_C_EXIT));
#else
    // Ends by the signal itself: its default action, delivered as soon as the handler lets it through.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
    ::raise(sig);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    _exit(128 + sig);  // not reached: a signal whose default action ends the process
#endif
}

#if defined(_WIN32)
// Every console event ends the process as the system's own handler does, with STATUS_CONTROL_C_EXIT, after the
// scratch files are removed.  A second event while the first is handled (another Ctrl+C) waits: the first
// handler finishes the removal and ends the process.
BOOL WINAPI on_console_event(DWORD event) {
    (void)event;
    on_interrupt(SIGINT);
    return TRUE;  // not reached: on_interrupt ends the process
}
#endif

}  // namespace

void install_interrupt_cleanup() {
#if defined(_WIN32)
    for (const int sig : handled) std::signal(sig, on_interrupt);
    SetConsoleCtrlHandler(on_console_event, TRUE);
#else
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigfillset(&action.sa_mask);  // one handler at a time: a second signal waits until the first has ended
    const sigset_t set = handled_set();
    for (int sig = 1; sig < NSIG; ++sig) {
        if (sigismember(&set, sig) != 1) continue;
        // A signal that the caller ignores (nohup, a shell's background job) stays ignored.
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaction(sig, &action, nullptr);
    }
#endif
}

namespace {
int remember(int folder, const std::string &name) {
#if defined(_WIN32)
    const std::wstring path = wide(name);
#else
    const std::string &path = name;
#endif
    if (path.size() >= path_capacity) return -1;
    for (int i = 0; i < slot_count; ++i) {
        int expected = slot_free;
        if (!slots[i].state.compare_exchange_strong(expected, slot_writing, std::memory_order_acquire)) continue;
        slots[i].folder = folder;
        std::memcpy(slots[i].path, path.c_str(), (path.size() + 1) * sizeof(path_char));
        slots[i].state.store(slot_published, std::memory_order_release);
        return i;
    }
    return -1;
}
}  // namespace

int remember_scratch(const std::string &absolute_path) { return remember(-1, absolute_path); }

#if !defined(_WIN32)
int remember_scratch(int folder, const std::string &name) { return remember(folder, name); }
#endif

void forget_scratch(int slot) {
    if (slot >= 0 && slot < slot_count) slots[slot].state.store(slot_free, std::memory_order_release);
}

#if defined(_WIN32)
// The console handler runs on a thread of its own, whatever the others do: nothing to hold back.
interrupts_held::interrupts_held() = default;
interrupts_held::~interrupts_held() = default;
void let_own_write_signals_through() {}
#else
void let_own_write_signals_through() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGXFSZ);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

interrupts_held::interrupts_held() {
    const sigset_t set = handled_set();
    pthread_sigmask(SIG_BLOCK, &set, &old_);
}

interrupts_held::~interrupts_held() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
#endif

}  // namespace brodix
