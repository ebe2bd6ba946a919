// stdfio1 in handle mode: the file is a low-level handle of the runtime.  Failures carry class 3.
#include <cstdint>
#include <cstring>

#include "containers/block_request.h"
#include "containers/smem1.h"
#include "fileio/stdfio1.h"
#include "platform/file_handle.h"
#include "platform/heap.h"

namespace brodix1d {
namespace {

constexpr std::int32_t cls = fio_class_handle;

bool has_letter(const char *text, char lower, char upper) noexcept {
    return std::strchr(text, lower) != nullptr || std::strchr(text, upper) != nullptr;
}

}  // namespace

// The mode string is a set of letters, found anywhere and combined by OR; other characters (b among them) are
// ignored.  Without r+, w or a the access stays read only.
int stdfio1::h_open_mode(const char *file_name, const char *mode_string) noexcept {
    const char *m = mode_string != nullptr ? mode_string : "";
    const bool r = has_letter(m, 'r', 'R');
    const bool w = has_letter(m, 'w', 'W');
    const bool plus = std::strchr(m, '+') != nullptr;
    const bool a = has_letter(m, 'a', 'A');
    std::int32_t flags = has_letter(m, 't', 'T') ? platform::open_text : platform::open_binary;
    std::int32_t permission = 0;
    if (r && plus) flags |= platform::open_read_write;
    if (w && !plus) {
        flags |= platform::open_create | platform::open_truncate | platform::open_write_only;
        permission |= platform::perm_write;
    }
    if (w && plus) {
        flags |= platform::open_create | platform::open_truncate | platform::open_read_write;
        permission |= platform::perm_read | platform::perm_write;
    }
    if (a && !plus) {
        flags |= platform::open_append | platform::open_create | platform::open_write_only;
        permission |= platform::perm_write;
    }
    if (a && plus) {
        flags |= platform::open_append | platform::open_create | platform::open_read_write;
        permission |= platform::perm_read | platform::perm_write;
    }
    return h_open(file_name, flags, permission);
}

int stdfio1::h_open(const char *file_name, std::int32_t flags, std::int32_t permission) noexcept {
    if (is_open == 1) return fail(fio_already_open, cls, fio_method::open_flags, 1);
    reset();
    handle = file_name != nullptr ? platform::handle_open(file_name, flags, permission) : -1;
    if (handle == -1) return fail(fio_open_failed, cls, fio_method::open_flags, 2);
    const std::size_t n = std::strlen(file_name) + 1;
    auto *name_copy = static_cast<char *>(platform::heap_alloc(n));
    if (name_copy == nullptr) {
        platform::handle_close(handle);
        handle = -1;
        return fail(fio_no_memory, cls, fio_method::open_flags, 3);
    }
    std::memcpy(name_copy, file_name, n);
    hold_handle(handle, name_copy, flags, permission);
    return 0;
}

void stdfio1::hold_handle(std::int32_t h, char *name_block, std::int32_t flags, std::int32_t permission) noexcept {
    reset();
    handle = h;
    name = name_block;
    binary = (flags & platform::open_text) != 0 ? 0 : 1;
    oflags = flags;
    pmode = permission;
    use_handle = 1;
    is_open = 1;
}

// The runtime releases the handle whether or not its close succeeds, so the object is closed either way.
int stdfio1::h_close() noexcept {
    if (is_open != 1) return fail(fio_not_open, cls, fio_method::close, 1);
    const int r = platform::handle_close(handle);
    handle = -1;
    platform::heap_free(name);
    name = nullptr;
    is_open = 0;
    if (r == -1) return fail(fio_close_failed, cls, fio_method::close, 2);
    return 0;
}

int stdfio1::h_eof() noexcept {
    if (is_open != 1) return fail(fio_not_open, cls, fio_method::eof, 0);
    return platform::handle_eof(handle);
}

// A position beyond the 32-bit range cannot be reported and counts as unavailable.
std::int32_t stdfio1::h_tell() noexcept {
    if (is_open != 1) return fail(fio_not_open, cls, fio_method::tell, 0);
    const std::int64_t pos = platform::handle_tell(handle);
    if (pos < 0 || pos > INT32_MAX) return fail(fio_tell_failed, cls, fio_method::tell, 1);
    return static_cast<std::int32_t>(pos);
}

int stdfio1::h_seek(std::int32_t offset, int origin) noexcept {
    if (is_open != 1) return fail(fio_not_open, cls, fio_method::seek, 0);
    if (platform::handle_seek(handle, offset, origin) < 0) return fail(fio_seek_failed, cls, fio_method::seek, 1);
    return 0;
}

int stdfio1::h_rewind() noexcept { return seek(0, 0); }

int stdfio1::h_setbuf(char *, int, std::int32_t) noexcept {
    if (is_open != 1) return fail(fio_not_open, cls, fio_method::setbuf, 0);
    return 0;
}

int stdfio1::h_length(std::int32_t *out) noexcept {
    if (is_open != 1) return fail(fio_not_open, cls, fio_method::length, 0);
    const std::int64_t len = platform::handle_length(handle);
    if (len < 0 || len > INT32_MAX) return fail(fio_length_failed, cls, fio_method::length, 1);
    if (out != nullptr) *out = static_cast<std::int32_t>(len);
    return 0;
}

int stdfio1::h_remaining(std::int32_t *out) noexcept { return remaining_in(cls, out); }

int stdfio1::h_read_alloc(void **out, std::uint32_t n) noexcept {
    if (out != nullptr) *out = nullptr;
    if (is_open != 1) return fail(fio_not_open, cls, fio_method::read_alloc, 0);
    void *block = request_block(n, 1);
    if (block == nullptr) return fail(fio_no_memory, cls, fio_method::read_alloc, 1);
    count = platform::handle_read(handle, block, n);
    if (count == -1) {
        platform::heap_free(block);
        return fail(fio_read_failed, cls, fio_method::read_alloc, 2);
    }
    if (out != nullptr) {
        *out = block;
    } else {
        platform::heap_free(block);
    }
    return static_cast<std::uint32_t>(count) < n ? 1 : 0;
}

int stdfio1::h_read(void *buffer, std::uint32_t n) noexcept {
    if (is_open != 1) return fail(fio_not_open, cls, fio_method::read, 0);
    count = platform::handle_read(handle, buffer, n);
    if (count == -1) return fail(fio_read_failed, cls, fio_method::read, 1);
    return static_cast<std::uint32_t>(count) < n ? 1 : 0;
}

int stdfio1::h_write(const void *buffer, std::uint32_t n) noexcept {
    if (is_open != 1) return fail(fio_not_open, cls, fio_method::write, 0);
    count = platform::handle_write(handle, buffer, n);
    if (count == -1 || static_cast<std::uint32_t>(count) < n) return fail(fio_write_failed, cls, fio_method::write, 1);
    return 0;
}

// Closes the handle and opens the file again at the same position, so that what was written reaches the system.
// The reopen neither truncates nor exclusively creates: the file continues with its content.
//
// Everything that can fail is done before the present handle closes: the name copy for the object and the new
// handle itself.  A failure up to there leaves the file open, at its position, and usable.  The close cannot fail
// for want of anything; if the runtime reports it as failed the object carries on with the new handle, at the
// position it had, and the failed close is reported.
int stdfio1::h_reopen() noexcept {
    if (is_open != 1) return fail(fio_not_open, cls, fio_method::flush, 0);
    smem1_t<char> saved_name;
    const std::int32_t pos = h_tell();
    if (pos < 0) return -1;
    if (saved_name.alloc(static_cast<std::int32_t>(std::strlen(name) + 1)) < 0)
        return fail(fio_no_memory, cls, fio_method::flush, 1);
    std::strcpy(saved_name.data(), name);
    const std::int32_t flags = oflags & ~(platform::open_truncate | platform::open_exclusive);
    const std::int32_t fresh = platform::handle_open(saved_name.data(), flags, pmode);
    if (fresh == -1) return fail(fio_open_failed, cls, fio_method::open_flags, 2);
    const int closed = platform::handle_close(handle);
    platform::heap_free(name);
    // From here on the object is as a fresh open of the same file leaves it; the name block becomes its own.
    hold_handle(fresh, saved_name.data(), flags, pmode);
    saved_name.block = nullptr;
    saved_name.allocated = 0;
    // The position first, whatever the close said: the next write must not land at the start of the file.
    const bool positioned = platform::handle_seek(handle, pos, 0) >= 0;
    if (closed == -1) return fail(fio_close_failed, cls, fio_method::close, 2);
    if (!positioned) return fail(fio_seek_failed, cls, fio_method::seek, 1);
    return 0;
}

}  // namespace brodix1d
