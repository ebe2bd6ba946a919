// stdfio1: construction, destruction, per-open state, the status getter, the error reporter and the public
// operations that pick the stream-mode or the handle-mode implementation.
#include "fileio/stdfio1.h"

#include <cstdint>

namespace brodix1d {

// Prepares and closes the file object and forwards the public operations to one of two
// implementations, picked by use_handle. Constructors run init before anything else, because the
// open and close paths read is_open. Block, character, line and string transfers test via_handle
// first: at 1 they copy the open stream's descriptor into handle and run the handle-mode code on
// it. Calls go through the virtual table, and failures meet in fail, which stores the status and
// location that get_status and errloc later show.
stdfio1::stdfio1() noexcept { init(); }

// Since init leaves use_handle at 0, this open goes to s_open. Virtual calls made during
// construction reach the versions of stdfio1 itself, so a derived class's replacements do not take
// part.
stdfio1::stdfio1(const char *file_name, const char *mode_string) noexcept {
    init();
    open(file_name, mode_string);
}

// Opens in handle mode with the values given; the caller learns the result from is_open or get_status.
stdfio1::stdfio1(const char *file_name, std::int32_t flags, std::int32_t permission) noexcept {
    init();
    // Must follow init, which clears the flag, and precede open_flags, which returns -1 without
    // trying when the flag is not 1.
    use_handle = 1;
    open_flags(file_name, flags, permission);
}

// By now a derived part is already destroyed, so its own close does not run from here.
stdfio1::~stdfio1() { terminate(); }

// Overwrites stream, handle, name and mode without releasing them, so it must not run on an open
// object.
void stdfio1::init() noexcept {
    stream = nullptr;
    handle = -1;
    quiet = 0;
    bufsize = 512;
    use_handle = 0;
    via_handle = 0;
    xlate = 0;
    nl_mem = 10;
    nl_file = 10;
    cr_in = 13;
    cr_out = 13;
    strip_nl = 0;
    add_nl = 0;
    skip_cr = 0;
    put_cr = 0;
    is_open = 0;
    name = nullptr;
    mode = nullptr;
    oflags = 0;
    pmode = 0;
    count = 0;
    status = 0;
    errloc = 0;
    binary = 0;
    line_done = 0;
    reset();
}

// Clears what belongs to a single open and keeps the settings, such as use_handle, xlate and
// bufsize. It frees nothing, and with is_open at 0 a later close would refuse to release the file.
void stdfio1::reset() noexcept {
    is_open = 0;
    oflags = 0;
    pmode = 0;
    count = 0;
    status = 0;
    errloc = 0;
    binary = 0;
    line_done = 0;
}

void stdfio1::terminate() noexcept {
    close();
    is_open = 0;
    // Closing an object that was not open stores -1130; clearing the status hides that, while
    // errloc keeps the location.
    status = 0;
}

// The order of virtual operations is fixed, so these empty ones must keep their places in the
// table.
void stdfio1::reserved_a() noexcept {}
void stdfio1::reserved_b() noexcept {}

// Under quiet only the report is masked; the code stays in status.
std::int32_t stdfio1::get_status() noexcept { return quiet == 1 ? 0 : status; }

std::int32_t stdfio1::set_errloc(std::int32_t cls, std::int32_t method, std::int32_t point) noexcept {
    // Class 3, method 22, point 1 gives 32201; method and point must stay below 100 to remain
    // readable as separate digits.
    errloc = cls * 10000 + method * 100 + point;
    return errloc;
}

int stdfio1::fail(std::int32_t code, std::int32_t cls, std::int32_t method, std::int32_t point) noexcept {
    status = code;
    set_errloc(cls, method, point);
    return -1;
}

int stdfio1::remaining_in(std::int32_t cls, std::int32_t *out) noexcept {
    if (is_open != 1) return fail(fio_not_open, cls, fio_method::remaining, 0);
    const std::int32_t pos = tell();
    // Replaces the code and location that tell stored, whereas a failing length below keeps its
    // own.
    if (pos == -1) return fail(fio_tell_failed, cls, fio_method::remaining, 1);
    std::int32_t len = 0;
    if (length(&len) != 0) return -1;
    // Length 100 at position 30 gives 70; a position past the end gives a negative number.
    if (out != nullptr) *out = len - pos;
    return 0;
}

// Only an open stream has a descriptor to take; on a closed object or in handle mode `handle` stays as it is,
// and the handle-mode code then reports a closed object or works on the open handle.
void stdfio1::take_stream_handle() noexcept {
    if (is_open == 1 && use_handle != 1) handle = platform::stream_handle(stream);
}

namespace {

// Byte count of size * number items for the handle-mode code.  A product beyond 32 bits is held at the largest
// count, so a transfer can never be reported complete when fewer bytes than asked were moved.
std::uint32_t byte_count(std::uint32_t size, std::uint32_t number) noexcept {
    // One factor is widened before multiplying, so 65536 * 65536 is seen as 4294967296 and held at
    // 4294967295 instead of wrapping to 0.
    const std::uint64_t bytes = static_cast<std::uint64_t>(size) * number;
    return bytes > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(bytes);
}

}  // namespace

int stdfio1::open(const char *file_name, const char *mode_string) noexcept {
    return use_handle == 1 ? h_open_mode(file_name, mode_string) : s_open(file_name, mode_string);
}

int stdfio1::open_flags(const char *file_name, std::int32_t flags, std::int32_t permission) noexcept {
    // In stream mode the -1 comes without a new status or location.
    return use_handle == 1 ? h_open(file_name, flags, permission) : -1;
}

// Depends on use_handle still having the value it had at the open; changing it in between would
// send the close to the wrong implementation.
int stdfio1::close() noexcept { return use_handle == 1 ? h_close() : s_close(); }
int stdfio1::eof() noexcept { return use_handle == 1 ? h_eof() : s_eof(); }
std::int32_t stdfio1::tell() noexcept { return use_handle == 1 ? h_tell() : s_tell(); }
int stdfio1::seek(std::int32_t offset, int origin) noexcept {
    return use_handle == 1 ? h_seek(offset, origin) : s_seek(offset, origin);
}
int stdfio1::rewind() noexcept { return use_handle == 1 ? h_rewind() : s_rewind(); }
int stdfio1::setbuf(char *buffer, int type, std::int32_t size) noexcept {
    return use_handle == 1 ? h_setbuf(buffer, type, size) : s_setbuf(buffer, type, size);
}
int stdfio1::length(std::int32_t *out) noexcept { return use_handle == 1 ? h_length(out) : s_length(out); }
int stdfio1::remaining(std::int32_t *out) noexcept { return use_handle == 1 ? h_remaining(out) : s_remaining(out); }

int stdfio1::read_alloc(void **out, std::uint32_t size, std::uint32_t number) noexcept {
    // On this path count holds bytes, not items: 36 bytes read for 10 items of 4 give 36, not 9.
    if (via_handle == 1) {
        take_stream_handle();
        return h_read_alloc(out, byte_count(size, number));
    }
    return use_handle == 1 ? h_read_alloc(out, byte_count(size, number)) : s_read_alloc(out, size, number);
}

int stdfio1::read(void *buffer, std::uint32_t size, std::uint32_t number) noexcept {
    if (via_handle == 1) {
        take_stream_handle();
        return h_read(buffer, byte_count(size, number));
    }
    // A size or number of 0 is refused by s_read but reaches h_read as a request for 0 bytes.
    return use_handle == 1 ? h_read(buffer, byte_count(size, number)) : s_read(buffer, size, number);
}

int stdfio1::write(const void *buffer, std::uint32_t size, std::uint32_t number) noexcept {
    if (via_handle == 1) {
        take_stream_handle();
        return h_write(buffer, byte_count(size, number));
    }
    return use_handle == 1 ? h_write(buffer, byte_count(size, number)) : s_write(buffer, size, number);
}

int stdfio1::get_char(char *out) noexcept {
    if (via_handle == 1) {
        take_stream_handle();
        return h_get_char(out);
    }
    return use_handle == 1 ? h_get_char(out) : s_get_char(out);
}

int stdfio1::put_char(char ch) noexcept {
    if (via_handle == 1) {
        take_stream_handle();
        return h_put_char(ch);
    }
    return use_handle == 1 ? h_put_char(ch) : s_put_char(ch);
}

int stdfio1::get_line_alloc(char **out) noexcept {
    if (via_handle == 1) {
        take_stream_handle();
        return h_get_line_alloc(out);
    }
    return use_handle == 1 ? h_get_line_alloc(out) : s_get_line_alloc(out);
}

int stdfio1::skip_line() noexcept {
    if (via_handle == 1) {
        take_stream_handle();
        return h_skip_line();
    }
    return use_handle == 1 ? h_skip_line() : s_skip_line();
}

int stdfio1::get_line(char *buffer, std::int32_t len) noexcept {
    if (via_handle == 1) {
        take_stream_handle();
        return h_get_line(buffer, len);
    }
    return use_handle == 1 ? h_get_line(buffer, len) : s_get_line(buffer, len);
}

int stdfio1::put_str(const char *text) noexcept {
    if (via_handle == 1) {
        take_stream_handle();
        return h_put_str(text);
    }
    return use_handle == 1 ? h_put_str(text) : s_put_str(text);
}

// In handle mode this closes and reopens the file, so a value taken earlier from get_handle must
// be fetched again.
int stdfio1::flush() noexcept { return use_handle == 1 ? h_reopen() : s_flush(); }

platform::file_stream *stdfio1::get_stream() noexcept { return stream; }

std::int32_t stdfio1::get_handle() noexcept {
    // Refreshes the descriptor before reporting it. The object still owns it, so the caller must
    // not close it.
    if (via_handle == 1) take_stream_handle();
    return handle;
}

}  // namespace brodix1d
