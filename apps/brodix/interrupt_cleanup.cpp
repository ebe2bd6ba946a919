#include "interrupt_cleanup.h"

#include <atomic>
#include <csignal>
#include <cstring>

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

struct slot {
    std::atomic<int> state{slot_free};
    char path[path_capacity] = {};
};

slot slots[slot_count];
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots' states");

#if defined(_WIN32)
constexpr int handled[] = {SIGINT, SIGTERM, SIGBREAK};
#else
constexpr int handled[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ, SIGPIPE};
#endif

void remove_published() {
    for (slot &s : slots) {
        if (s.state.load(std::memory_order_acquire) != slot_published) continue;
#if defined(_WIN32)
        _unlink(s.path);
#else
        ::unlink(s.path);
#endif
    }
}

extern "C" void on_interrupt(int sig) {
    remove_published();
#if defined(_WIN32)
    // A console interrupt ends a process with this status on Windows (what the system's own handler does).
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

}  // namespace

void install_interrupt_cleanup() {
#if defined(_WIN32)
    for (const int sig : handled) std::signal(sig, on_interrupt);
#else
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigfillset(&action.sa_mask);  // one handler at a time: a second signal waits until the first has ended
    for (const int sig : handled) {
        // A signal that the caller ignores (nohup, a shell's background job) stays ignored.
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaction(sig, &action, nullptr);
    }
#endif
}

int remember_scratch(const std::string &absolute_path) {
    if (absolute_path.size() >= path_capacity) return -1;
    for (int i = 0; i < slot_count; ++i) {
        int expected = slot_free;
        if (!slots[i].state.compare_exchange_strong(expected, slot_writing, std::memory_order_acquire)) continue;
        std::memcpy(slots[i].path, absolute_path.c_str(), absolute_path.size() + 1);
        slots[i].state.store(slot_published, std::memory_order_release);
        return i;
    }
    return -1;
}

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
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : handled) sigaddset(&set, sig);
    pthread_sigmask(SIG_BLOCK, &set, &old_);
}

interrupts_held::~interrupts_held() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
#endif

}  // namespace brodix
