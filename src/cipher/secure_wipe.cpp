#include "cipher/secure_wipe.h"

namespace brodix1d {

void secure_wipe(void *p, std::size_t n) noexcept {
    // Stores through a volatile pointer are observable behaviour; the barrier after them also keeps the compiler
    // from treating the memory as dead at the caller.
    volatile unsigned char *v = static_cast<volatile unsigned char *>(p);
    for (std::size_t i = 0; i < n; ++i) v[i] = 0;
    __asm__ __volatile__("" : : "r"(p) : "memory");
}

}  // namespace brodix1d
