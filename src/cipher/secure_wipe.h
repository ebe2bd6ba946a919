// Zeroing of secrets that the compiler may not drop, even when the memory is never read again.
#pragma once

#include <cstddef>
#include <cstring>

namespace brodix1d {

// A plain memset at full speed (the engine wipes kilobytes of working state on every call); the barrier after it
// tells the compiler that the memory may be read, so the stores cannot be dropped as dead.  Inline, so that a wipe
// of a size fixed at compile time (round keys, a request record) becomes the compiler's own stores where the
// call site is, rather than a call into the C runtime: on Windows that call goes through an import to the
// runtime's memset, which costs a one-block call a share of its time that the Linux module does not pay.
inline void secure_wipe(void *p, std::size_t n) noexcept {
    std::memset(p, 0, n);
    __asm__ __volatile__("" : : "r"(p) : "memory");
}

}  // namespace brodix1d
