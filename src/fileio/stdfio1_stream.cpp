// stdfio1 in stream mode: the file is a buffered stream of the runtime.  Failures carry class 2.
#include <cstdint>
#include <cstring>

#include "containers/block_request.h"
#include "fileio/stdfio1.h"
#include "platform/file_handle.h"
#include "platform/file_stream.h"
#include "platform/heap.h"

namespace brodix1d {
namespace {

// Works the file through a buffered stream. s_open gathers the stream and heap copies of name and
// mode before it sets is_open, and the other operations check that flag before touching the
// stream, until s_close releases all three. Character, line and string calls hand over to their
// _tr counterparts when xlate is 1. Results are 0 for success, 1 for end of file or a short read,
// and -1 for failure.
constexpr std::int32_t cls = fio_class_stream;

// The caller owns the copy; null means the heap had no room. The text itself must not be null.
char *heap_copy(const char *text) noexcept {
    const std::size_t n = std::strlen(text) + 1;
    auto *copy = static_cast<char *>(platform::heap_alloc(n));
    if (copy != nullptr) std::memcpy(copy, text, n);
    return copy;
}

}  // namespace

int stdfio1::s_open(const char *file_name, const char *mode_string) noexcept {
    // Checked before reset, which would clear is_open and lose track of the stream still open.
    if (is_open == 1) return fail(fio_already_open, cls, fio_method::open, 1);
    reset();
    // A null name or mode counts as a failed open, which also keeps null away from the string
    // calls below.
    stream = (file_name != nullptr && mode_string != nullptr) ? platform::stream_open(file_name, mode_string) : nullptr;
    if (stream == nullptr) return fail(fio_open_failed, cls, fio_method::open, 2);
    // A t in either case, anywhere in the mode, marks text: "rt" gives 0, while "r" and "rb" both
    // give 1.
    binary = (std::strchr(mode_string, 't') != nullptr || std::strchr(mode_string, 'T') != nullptr) ? 0 : 1;
    char *name_copy = heap_copy(file_name);
    // With is_open still 0, s_close would refuse, so each failure here must undo by hand what was
    // obtained before it.
    if (name_copy == nullptr) {
        platform::stream_close(stream);
        stream = nullptr;
        return fail(fio_no_memory, cls, fio_method::open, 3);
    }
    char *mode_copy = heap_copy(mode_string);
    if (mode_copy == nullptr) {
        platform::stream_close(stream);
        stream = nullptr;
        platform::heap_free(name_copy);
        return fail(fio_no_memory, cls, fio_method::open, 4);
    }
    name = name_copy;
    mode = mode_copy;
    // Sends later public calls to the stream code even when s_open was called directly on an
    // object set to handle mode.
    use_handle = 0;
    is_open = 1;
    return 0;
}

// The runtime releases the stream whether or not its close succeeds, so the object is closed either way.
int stdfio1::s_close() noexcept {
    if (is_open != 1) return fail(fio_not_open, cls, fio_method::close, 1);
    const int r = platform::stream_close(stream);
    stream = nullptr;
    platform::heap_free(name);
    platform::heap_free(mode);
    name = nullptr;
    mode = nullptr;
    is_open = 0;
    // Reported last, after the copies are freed and the object is marked closed.
    if (r == -1) return fail(fio_close_failed, cls, fio_method::close, 2);
    return 0;
}

int stdfio1::s_eof() noexcept {
    // A closed object gives -1, which is also nonzero, so a caller must compare with 1 to detect
    // the end.
    if (is_open != 1) return fail(fio_not_open, cls, fio_method::eof, 0);
    return platform::stream_eof(stream) != 0 ? 1 : 0;
}

// A position beyond the 32-bit range cannot be reported and counts as unavailable.
std::int32_t stdfio1::s_tell() noexcept {
    if (is_open != 1) return fail(fio_not_open, cls, fio_method::tell, 0);
    const std::int64_t pos = platform::stream_tell(stream);
    // Position 2147483648, one past the limit, gives -1 with location 20501.
    if (pos < 0 || pos > INT32_MAX) return fail(fio_tell_failed, cls, fio_method::tell, 1);
    return static_cast<std::int32_t>(pos);
}

int stdfio1::s_seek(std::int32_t offset, int origin) noexcept {
    if (is_open != 1) return fail(fio_not_open, cls, fio_method::seek, 0);
    if (platform::stream_seek(stream, offset, origin) != 0) return fail(fio_seek_failed, cls, fio_method::seek, 1);
    return 0;
}

int stdfio1::s_rewind() noexcept {
    if (is_open != 1) return fail(fio_not_open, cls, fio_method::rewind, 0);
    // Runs the runtime's rewind directly, not through seek, so a closed object is the only failure
    // reported.
    platform::stream_rewind(stream);
    return 0;
}

int stdfio1::s_setbuf(char *buffer, int type, std::int32_t size) noexcept {
    if (is_open != 1) return fail(fio_not_open, cls, fio_method::setbuf, 0);
    // A refusal returns -1 but leaves status and errloc as they were.
    return platform::stream_setbuf(stream, buffer, type, size) == 0 ? 0 : -1;
}

// The length the file system reports; bytes still waiting in the stream's buffer are not counted.
int stdfio1::s_length(std::int32_t *out) noexcept {
    if (is_open != 1) return fail(fio_not_open, cls, fio_method::length, 0);
    const std::int64_t len = platform::handle_length(platform::stream_handle(stream));
    if (len < 0 || len > INT32_MAX) return fail(fio_length_failed, cls, fio_method::length, 1);
    if (out != nullptr) *out = static_cast<std::int32_t>(len);
    return 0;
}

int stdfio1::s_remaining(std::int32_t *out) noexcept { return remaining_in(cls, out); }

// A block of size * number bytes; a size that no 32-bit process could obtain counts as out of memory.
int stdfio1::s_read_alloc(void **out, std::uint32_t size, std::uint32_t number) noexcept {
    // Cleared before the checks, so a failure leaves the caller with null and not an old pointer.
    if (out != nullptr) *out = nullptr;
    if (is_open != 1) return fail(fio_not_open, cls, fio_method::read_alloc, 0);
    if (size == 0 || number == 0) return fail(fio_bad_argument, cls, fio_method::read_alloc, 1);
    // The product is formed in 64 bits, so a huge request cannot wrap into a small block that the
    // read would then overrun.
    void *block = request_block(static_cast<std::uint64_t>(size) * number, 1);
    if (block == nullptr) return fail(fio_no_memory, cls, fio_method::read_alloc, 2);
    const std::size_t got = platform::stream_read(block, size, number, stream);
    count = static_cast<std::int32_t>(got);
    // A short count alone may just be the end of the file; the stream's error flag tells the two
    // apart. With 30 bytes left, 10 items of 4 give a count of 7 and a result of 1.
    if (got < number && platform::stream_error(stream) != 0) {
        platform::heap_free(block);
        return fail(fio_read_failed, cls, fio_method::read_alloc, 3);
    }
    // The block passes to the caller even after a short read and must be freed there. Without an
    // out pointer the data is dropped, but the position has still moved.
    if (out != nullptr) {
        *out = block;
    } else {
        platform::heap_free(block);
    }
    return got < number ? 1 : 0;
}

int stdfio1::s_read(void *buffer, std::uint32_t size, std::uint32_t number) noexcept {
    if (is_open != 1) return fail(fio_not_open, cls, fio_method::read, 0);
    // Refused before the transfer, so count keeps its earlier value.
    if (size == 0 || number == 0) return fail(fio_bad_argument, cls, fio_method::read, 1);
    const std::size_t got = platform::stream_read(buffer, size, number, stream);
    count = static_cast<std::int32_t>(got);
    if (got < number && platform::stream_error(stream) != 0) return fail(fio_read_failed, cls, fio_method::read, 2);
    return got < number ? 1 : 0;
}

int stdfio1::s_write(const void *buffer, std::uint32_t size, std::uint32_t number) noexcept {
    if (is_open != 1) return fail(fio_not_open, cls, fio_method::write, 0);
    // Unlike the reads, an empty write succeeds, and count reports the number asked for: size 0
    // with number 5 gives 5.
    if (size == 0 || number == 0) {
        count = static_cast<std::int32_t>(number);
        return 0;
    }
    const std::size_t put = platform::stream_write(buffer, size, number, stream);
    count = static_cast<std::int32_t>(put);
    // Any shortfall is a failure here, not a result of 1; count still tells how many items were
    // taken.
    if (put < number) return fail(fio_write_failed, cls, fio_method::write, 1);
    return 0;
}

int stdfio1::s_get_char(char *out) noexcept {
    if (is_open != 1) return fail(fio_not_open, cls, fio_method::get_char, 0);
    if (xlate == 1) return s_get_char_tr(out);
    if (out != nullptr) *out = 0;
    // Kept as int so that a byte of 255 stays distinct from the -1 that signals no character.
    const int ch = platform::stream_get_char(stream);
    if (ch == -1) {
        // The end of the file returns 1 and stores no status; out has already been set to 0.
        if (platform::stream_eof(stream) != 0) return 1;
        return fail(fio_read_failed, cls, fio_method::get_char, 1);
    }
    if (out != nullptr) *out = static_cast<char>(ch);
    return 0;
}

int stdfio1::s_put_char(char ch) noexcept {
    if (is_open != 1) return fail(fio_not_open, cls, fio_method::put_char, 0);
    if (xlate == 1) return s_put_char_tr(ch);
    // The cast passes a negative char as 0 to 255, so -1 goes out as 255.
    if (platform::stream_put_char(static_cast<unsigned char>(ch), stream) == -1)
        return fail(fio_write_failed, cls, fio_method::put_char, 1);
    return 0;
}

// With a size of 0 the buffer has no room and receives nothing; with 1 it receives an empty string.
int stdfio1::s_get_line(char *buffer, std::int32_t len) noexcept {
    if (is_open != 1) return fail(fio_not_open, cls, fio_method::get_line, 0);
    if (len < 0) return fail(fio_bad_line_size, cls, fio_method::get_line, 1);
    if (xlate == 1) return s_get_line_tr(buffer, len);
    // Cleared first, so an early return or a failed read does not leave the previous line's value.
    line_done = 0;
    if (len == 0) return 0;
    buffer[0] = 0;
    if (len == 1) return 0;
    // The size includes the terminator, so at most len - 1 characters arrive. With len 5, "abcdef"
    // and its line end come as "abcd" with line_done 0, then "ef" plus the line end with line_done
    // 1.
    if (platform::stream_get_line(buffer, len, stream) == nullptr) {
        // A failed read may leave the buffer contents undefined, so it is made an empty string
        // again.
        buffer[0] = 0;
        if (platform::stream_eof(stream) != 0) return 1;
        return fail(fio_read_failed, cls, fio_method::get_line, 2);
    }
    const std::size_t n = std::strlen(buffer);
    // Tests for 10 and not nl_mem, because this path does no translation; the line end stays in
    // the buffer.
    if (n > 0 && buffer[n - 1] == 10) line_done = 1;
    return 0;
}

int stdfio1::s_put_str(const char *text) noexcept {
    if (is_open != 1) return fail(fio_not_open, cls, fio_method::put_str, 0);
    if (xlate == 1) return s_put_str_tr(text);
    if (platform::stream_put_str(text, stream) == -1) return fail(fio_write_failed, cls, fio_method::put_str, 1);
    return 0;
}

int stdfio1::s_flush() noexcept {
    if (is_open != 1) return fail(fio_not_open, cls, fio_method::flush, 0);
    // As in s_setbuf, a failure gives -1 without a new status or location.
    return platform::stream_flush(stream) == 0 ? 0 : -1;
}

}  // namespace brodix1d
