// A second thread for work that splits in two (the read of a large file in two halves at once).  The module
// starts one only inside a call and joins it before the call returns.
#pragma once

#include <cstdint>

namespace brodix1d::platform {

struct worker_thread {
    void (*run)(void *) = nullptr;
    void *arg = nullptr;
    std::uint64_t id = 0;  // the system's thread handle
    bool started = false;
};

// Starts run(arg) on a new thread that receives no signals (they stay with the host's threads): false, and
// nothing started, when the system cannot start one.
bool worker_start(worker_thread &w, void (*run)(void *), void *arg) noexcept;
// Waits until the thread's run has returned; nothing when none was started.
void worker_join(worker_thread &w) noexcept;
// The processors the system lets this process run on (at least 1).
unsigned processor_count() noexcept;

}  // namespace brodix1d::platform
