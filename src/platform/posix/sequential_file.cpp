// POSIX backend of the sequential reads: a descriptor, read(2), and a sequential-access hint.
#include "platform/sequential_file.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>

namespace brodix1d::platform {

std::int64_t sequential_open(const char *name) noexcept {
    if (name == nullptr) return -1;
    int fd;
    do {
        fd = ::open(name, O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
#if defined(POSIX_FADV_SEQUENTIAL)
    (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);  // only a hint; pipes refuse it
#endif
    return fd;
}

std::int64_t sequential_read(std::int64_t h, void *buffer, std::size_t size) noexcept {
    if (size > SSIZE_MAX) size = SSIZE_MAX;
    ssize_t got;
    do {
        got = ::read(static_cast<int>(h), buffer, size);
    } while (got < 0 && errno == EINTR);
    return got < 0 ? -1 : static_cast<std::int64_t>(got);
}

void sequential_close(std::int64_t h) noexcept {
    if (h >= 0) (void)::close(static_cast<int>(h));
}

}  // namespace brodix1d::platform
