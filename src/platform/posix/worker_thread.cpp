// POSIX backend of the worker thread: pthreads, every signal blocked in the new thread.
#include "platform/worker_thread.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

#if defined(__linux__)
#include <sched.h>
#endif

namespace brodix1d::platform {
namespace {

// The handle is kept as raw bytes in w.id, so it must not be wider than that field.
static_assert(sizeof(pthread_t) <= sizeof(std::uint64_t), "a thread handle fits the record");

extern "C" void *worker_entry(void *p) {
    auto *w = static_cast<worker_thread *>(p);
    w->run(w->arg);
    return nullptr;
}

}  // namespace

bool worker_start(worker_thread &w, void (*run)(void *), void *arg) noexcept {
    // Set before pthread_create, because the new thread may read both at once. The record itself
    // must stay in place until then.
    w.run = run;
    w.arg = arg;
    w.started = false;
    // The new thread inherits the mask in force when it is created.
    sigset_t all, before;
    sigfillset(&all);
    if (pthread_sigmask(SIG_SETMASK, &all, &before) != 0) return false;
    pthread_t t{};
    const bool ok = pthread_create(&t, nullptr, worker_entry, &w) == 0;
    // Runs after a failed creation too, so the caller gets its own mask back either way.
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (!ok) return false;
    // A pthread_t narrower than the field would leave stale bytes behind the copy.
    w.id = 0;
    std::memcpy(&w.id, &t, sizeof t);
    w.started = true;
    return true;
}

void worker_join(worker_thread &w) noexcept {
    if (!w.started) return;
    pthread_t t{};
    std::memcpy(&t, &w.id, sizeof t);
    pthread_join(t, nullptr);
    // Makes a second join do nothing; joining the same thread twice is undefined.
    w.started = false;
}

unsigned processor_count() noexcept {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    // Counts the processors this thread may run on: pinned to 2 of 16, it gives 2.
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return static_cast<unsigned>(n);
    }
#endif
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<unsigned>(n) : 1u;
}

}  // namespace brodix1d::platform
