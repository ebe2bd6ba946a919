#include "cipher/secure_wipe.h"

#include <cstring>

namespace brodix1d {

void secure_wipe(void *p, std::size_t n) noexcept {
    // A plain memset at full speed (the engine wipes kilobytes of working state on every call); the barrier after
    // it tells the compiler that the memory may be read, so the stores cannot be dropped as dead.
    std::memset(p, 0, n);
    __asm__ __volatile__("" : : "r"(p) : "memory");
}

}  // namespace brodix1d
