// POSIX backend of the random source: getrandom, which waits only until the system's pool has been seeded once.
#include "platform/random_source.h"

#include <sys/random.h>

#include <cerrno>

namespace brodix1d::platform {

bool random_bytes(void *out, std::size_t size) noexcept {
    auto *p = static_cast<unsigned char *>(out);
    while (size > 0) {
        const ssize_t n = getrandom(p, size, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // Requests above 256 bytes may come back short.
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace brodix1d::platform
