// POSIX backend of the low-level handles: descriptors.  Text and binary are the same here; the class's open
// flags and permission values are translated to the system's.  A created file is always readable by its owner,
// as a file on the Win32 backend is, and writable unless perm_write is missing.
#include "platform/file_handle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstddef>

#include "platform/host_file_name.h"

namespace brodix1d::platform {
namespace {

int native_flags(std::int32_t flags) noexcept {
    int out = 0;
    // The access mode is compared as one masked value, and a value not listed here opens for
    // reading only.
    switch (flags & open_access_mask) {
        case open_write_only:
            out = O_WRONLY;
            break;
        case open_read_write:
            out = O_RDWR;
            break;
        default:
            out = O_RDONLY;
            break;
    }
    if ((flags & open_create) != 0) out |= O_CREAT;
    if ((flags & open_truncate) != 0) out |= O_TRUNC;
    if ((flags & open_exclusive) != 0) out |= O_EXCL;
    if ((flags & open_append) != 0) out |= O_APPEND;
    // The descriptor is closed on exec, so a program started by this process does not inherit it.
    return out | O_CLOEXEC;
}

// These are the widest bits asked for; the process's umask still takes its share when the file is
// created.
mode_t native_permission(std::int32_t permission) noexcept {
    mode_t out = S_IRUSR | S_IRGRP | S_IROTH;
    if ((permission & perm_write) != 0) out |= S_IWUSR | S_IWGRP | S_IWOTH;
    return out;
}

// Results are returned as int32_t with -1 for failure, so a larger count would not fit. A request
// for 3,000,000,000 bytes transfers at most 2,147,483,647, and the caller sees a short count.
std::size_t clipped(std::uint32_t count) noexcept {
    return count > static_cast<std::uint32_t>(INT32_MAX) ? static_cast<std::size_t>(INT32_MAX)
                                                         : static_cast<std::size_t>(count);
}

}  // namespace

std::int32_t handle_open(const char *name, std::int32_t flags, std::int32_t permission) noexcept {
    char buffer[host_name_max];
    const char *host = host_file_name(name, buffer);
    if (host == nullptr) return -1;
    // The system reads the permission only when the call creates the file.
    const int fd = open(host, native_flags(flags), native_permission(permission));
    return fd < 0 ? -1 : static_cast<std::int32_t>(fd);
}

int handle_close(std::int32_t h) noexcept {
    // close runs before the injected failure is asked for, so the descriptor is released even when
    // that failure is reported.
    const bool closed = close(h) == 0;
    if (handle_close_should_fail()) return -1;
    return closed ? 0 : -1;
}

int handle_eof(std::int32_t h) noexcept {
    const std::int64_t pos = handle_tell(h);
    if (pos < 0) return -1;
    const std::int64_t len = handle_length(h);
    if (len < 0) return -1;
    // A position past the end counts as the end too, and an empty file is there at once (0 >= 0).
    // A handle that cannot seek, such as a pipe, has already given -1.
    return pos >= len ? 1 : 0;
}

std::int64_t handle_seek(std::int32_t h, std::int32_t offset, int origin) noexcept {
    static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    // origin indexes whence, so it has to be checked first.
    if (origin < 0 || origin > 2) return -1;
    const off_t pos = lseek(h, static_cast<off_t>(offset), whence[origin]);
    return pos < 0 ? -1 : static_cast<std::int64_t>(pos);
}

// Moving by 0 from the current position reports it without changing it.
std::int64_t handle_tell(std::int32_t h) noexcept { return handle_seek(h, 0, 1); }

std::int64_t handle_length(std::int32_t h) noexcept {
    struct stat st {};
    // fstat leaves the file position alone, so handle_eof can ask for the length between reads.
    if (fstat(h, &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

std::int32_t handle_read(std::int32_t h, void *buffer, std::uint32_t count) noexcept {
    const ssize_t n = read(h, buffer, clipped(count));
    // 0 means the end of the file, or that count was 0.
    return n < 0 ? -1 : static_cast<std::int32_t>(n);
}

std::int32_t handle_write(std::int32_t h, const void *buffer, std::uint32_t count) noexcept {
    const ssize_t n = write(h, buffer, clipped(count));
    // The system may take fewer bytes than asked; the rest is not retried here, so callers compare
    // the result with count.
    return n < 0 ? -1 : static_cast<std::int32_t>(n);
}

}  // namespace brodix1d::platform
