/*
 * Zeros are stored byte by byte through a volatile pointer and closed by a signal fence; prctl's
 * result is ignored, so marking can fail silently.
 */
#include "files/wipe.h"

#include <atomic>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace brodix {

void wipe(void *p, std::size_t n) noexcept {
    volatile unsigned char *bytes = static_cast<volatile unsigned char *>(p);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

void exclude_from_core_dumps() noexcept {
#if defined(__linux__)
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
}

}  // namespace brodix
