#include "interrupt_cleanup.h"

#include <csignal>
#include <cstring>

#if defined(_WIN32)
#include <io.h>
#include <stdlib.h>
#else
#include <unistd.h>
#endif

namespace brodix {
namespace {

// A fixed table, so that the handler neither allocates nor follows pointers that may be half updated: a slot's
// path is written before its flag is set, and the flag is cleared before the slot is used again.
constexpr int slot_count = 8;
constexpr std::size_t path_capacity = 4096;

struct slot {
    volatile std::sig_atomic_t used = 0;
    char path[path_capacity] = {};
};

slot slots[slot_count];

#if defined(_WIN32)
constexpr int handled[] = {SIGINT, SIGTERM, SIGBREAK};
#else
constexpr int handled[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ, SIGPIPE};
#endif

extern "C" void on_interrupt(int sig) {
    for (slot &s : slots) {
        if (s.used == 0) continue;
#if defined(_WIN32)
        _unlink(s.path);
#else
        ::unlink(s.path);
#endif
    }
    _exit(128 + sig);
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
        if (slots[i].used != 0) continue;
        std::memcpy(slots[i].path, absolute_path.c_str(), absolute_path.size() + 1);
        slots[i].used = 1;
        return i;
    }
    return -1;
}

void forget_scratch(int slot) {
    if (slot >= 0 && slot < slot_count) slots[slot].used = 0;
}

}  // namespace brodix
