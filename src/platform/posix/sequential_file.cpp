// POSIX backend of the sequential reads: a descriptor, read(2) or pread(2), and a sequential-access hint.
#include "platform/sequential_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "platform/host_file_name.h"

namespace brodix1d::platform {

// A name that host_file_name cannot turn into a host path gives -1 before any system call.
std::int64_t sequential_open(const char *name) noexcept {
    char buffer[host_name_max];
    const char *host = host_file_name(name, buffer);
    if (host == nullptr) return -1;
    int fd;
    do {
        // A signal can interrupt the open before it yields a descriptor, so EINTR tries again.
        // O_CLOEXEC keeps the descriptor out of programs started later by exec.
        fd = ::open(host, O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
#if defined(POSIX_FADV_SEQUENTIAL)
    (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);  // only a hint; pipes refuse it
#endif
    return fd;
}

std::int64_t sequential_read(std::int64_t h, void *buffer, std::size_t size) noexcept {
    // The result is signed, so a count above SSIZE_MAX could not be reported back.
    if (size > SSIZE_MAX) size = SSIZE_MAX;
    ssize_t got;
    do {
        got = ::read(static_cast<int>(h), buffer, size);
    } while (got < 0 && errno == EINTR);
    return got < 0 ? -1 : static_cast<std::int64_t>(got);
}

std::int64_t sequential_length(std::int64_t h) noexcept {
    struct stat st {};
    if (::fstat(static_cast<int>(h), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

std::int64_t sequential_read_at(std::int64_t h, void *buffer, std::size_t size, std::uint64_t offset) noexcept {
    if (size > SSIZE_MAX) size = SSIZE_MAX;
    // Such an offset would turn negative as off_t and fail; no file reaches that far, so it reads
    // as the end.
    if (offset > static_cast<std::uint64_t>(INT64_MAX)) return 0;
    ssize_t got;
    do {
        // pread leaves the descriptor's position alone, which lets two threads share one handle.
        got = ::pread(static_cast<int>(h), buffer, size, static_cast<off_t>(offset));
    } while (got < 0 && errno == EINTR);
    return got < 0 ? -1 : static_cast<std::int64_t>(got);
}

void sequential_close(std::int64_t h) noexcept {
    if (h >= 0) (void)::close(static_cast<int>(h));
}

}  // namespace brodix1d::platform
