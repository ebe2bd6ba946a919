/*
 * Zeroes the bytes through a volatile pointer, then fences the compiler from reordering those
 * stores.
 */
#include "wipe.h"

#include <atomic>

namespace brodix {

void wipe(void *p, std::size_t n) noexcept {
    volatile unsigned char *bytes = static_cast<volatile unsigned char *>(p);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

}  // namespace brodix
