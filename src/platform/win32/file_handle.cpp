// Win32 backend of the low-level handles: the C runtime's handles.  The runtime's open flags equal the class's
// except append, which the runtime keeps in another bit; permission values are the runtime's own.
#include "platform/file_handle.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <climits>
#include <cstdio>

namespace brodix1d::platform {
namespace {

int native_flags(std::int32_t flags) noexcept {
    int out = 0;
    // The access mode is one value under a mask, not a set of independent bits, so it is matched
    // whole; a value that is neither write-only nor read-write opens for reading.
    switch (flags & open_access_mask) {
        case open_write_only:
            out = _O_WRONLY;
            break;
        case open_read_write:
            out = _O_RDWR;
            break;
        default:
            out = _O_RDONLY;
            break;
    }
    if ((flags & open_create) != 0) out |= _O_CREAT;
    if ((flags & open_truncate) != 0) out |= _O_TRUNC;
    if ((flags & open_exclusive) != 0) out |= _O_EXCL;
    if ((flags & open_append) != 0) out |= _O_APPEND;
    if ((flags & open_text) != 0) out |= _O_TEXT;
    if ((flags & open_binary) != 0) out |= _O_BINARY;
    // Child processes do not inherit the handle, so none of them can keep the file open after it
    // is closed here.
    return out | _O_NOINHERIT;
}

// The runtime looks at these bits only when _O_CREAT makes a new file.
int native_permission(std::int32_t permission) noexcept {
    int out = 0;
    if ((permission & perm_write) != 0) out |= _S_IWRITE;
    if ((permission & perm_read) != 0) out |= _S_IREAD;
    return out;
}

// _read and _write return an int, so a larger count could not be reported. A request for
// 3,000,000,000 bytes becomes one for 2,147,483,647, and the caller sees a short count.
unsigned int clipped(std::uint32_t count) noexcept {
    return count > static_cast<std::uint32_t>(INT32_MAX) ? static_cast<unsigned int>(INT32_MAX)
                                                         : static_cast<unsigned int>(count);
}

}  // namespace

std::int32_t handle_open(const char *name, std::int32_t flags, std::int32_t permission) noexcept {
    const int h = _open(name, native_flags(flags), native_permission(permission));
    return h < 0 ? -1 : static_cast<std::int32_t>(h);
}

int handle_close(std::int32_t h) noexcept {
    // The real close comes first, so a failure forced by handle_close_should_fail still releases
    // the handle.
    const bool closed = _close(h) == 0;
    if (handle_close_should_fail()) return -1;
    return closed ? 0 : -1;
}

// The runtime's own test answers 1 only exactly at the end; a position past the end counts as the end too.
int handle_eof(std::int32_t h) noexcept {
    // Neither query moves the position. At 120 in a file of 100 bytes the answer is 1, at 99 it is
    // 0, and a failure of either gives -1.
    const std::int64_t pos = handle_tell(h);
    if (pos < 0) return -1;
    const std::int64_t len = handle_length(h);
    if (len < 0) return -1;
    return pos >= len ? 1 : 0;
}

std::int64_t handle_seek(std::int32_t h, std::int32_t offset, int origin) noexcept {
    // Indexed by origin: 0 is the start, 1 the current position, 2 the end.
    static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (origin < 0 || origin > 2) return -1;
    // The offset has 32 bits but the resulting position 64, so a place beyond 2 GiB is still
    // reported whole.
    const long long pos = _lseeki64(h, static_cast<long long>(offset), whence[origin]);
    return pos < 0 ? -1 : static_cast<std::int64_t>(pos);
}

// A move of zero bytes from the current position reports it unchanged.
std::int64_t handle_tell(std::int32_t h) noexcept { return handle_seek(h, 0, 1); }

std::int64_t handle_length(std::int32_t h) noexcept {
    const long long len = _filelengthi64(h);
    return len < 0 ? -1 : static_cast<std::int64_t>(len);
}

std::int32_t handle_read(std::int32_t h, void *buffer, std::uint32_t count) noexcept {
    const int n = _read(h, buffer, clipped(count));
    return n < 0 ? -1 : static_cast<std::int32_t>(n);
}

std::int32_t handle_write(std::int32_t h, const void *buffer, std::uint32_t count) noexcept {
    const int n = _write(h, buffer, clipped(count));
    return n < 0 ? -1 : static_cast<std::int32_t>(n);
}

}  // namespace brodix1d::platform
