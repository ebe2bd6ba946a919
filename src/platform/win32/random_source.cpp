// Win32 backend of the random source: BCryptGenRandom with the system's preferred generator.
#include "platform/random_source.h"

#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

namespace brodix1d::platform {

bool random_bytes(void *out, std::size_t size) noexcept {
    auto *p = static_cast<unsigned char *>(out);
    while (size > 0) {
        const ULONG n = size > 0x10000 ? 0x10000 : static_cast<ULONG>(size);
        if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, p, n, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) return false;
        p += n;
        size -= n;
    }
    return true;
}

}  // namespace brodix1d::platform
