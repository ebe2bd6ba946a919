// Buffered streams of the C runtime, as the file class uses them.
//
// A stream is opaque outside the platform layer.  Every call keeps the runtime's own contract: a failed open
// yields null, the end-of-file and error indicators are the runtime's, and positions are byte offsets.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brodix1d::platform {

struct file_stream;

// Opens `name` (passed through host_file_name, so a drive form is understood) with the runtime's mode letters;
// null on failure.
file_stream *stream_open(const char *name, const char *mode) noexcept;
// 0, or -1 when the runtime reports a failure.  The stream is gone afterwards in either case.
int stream_close(file_stream *s) noexcept;

int stream_eof(file_stream *s) noexcept;    // nonzero when the end-of-file indicator is set
int stream_error(file_stream *s) noexcept;  // nonzero when the error indicator is set

// Current position, or -1.
std::int64_t stream_tell(file_stream *s) noexcept;
// origin: 0 start, 1 current position, 2 end.  0, or nonzero on failure (also for another origin).
int stream_seek(file_stream *s, std::int32_t offset, int origin) noexcept;
// Position 0, both indicators cleared.
void stream_rewind(file_stream *s) noexcept;
// type: 0 full, 1 line, 2 none.  0, or nonzero on failure (another type, a negative size).
int stream_setbuf(file_stream *s, char *buffer, int type, std::int32_t size) noexcept;

// Whole items transferred.
std::size_t stream_read(void *buffer, std::size_t size, std::size_t count, file_stream *s) noexcept;
std::size_t stream_write(const void *buffer, std::size_t size, std::size_t count, file_stream *s) noexcept;

// The character as an unsigned value, or -1 at the end or on failure.
int stream_get_char(file_stream *s) noexcept;
// The character written, or -1 on failure.
int stream_put_char(int ch, file_stream *s) noexcept;
// Reads at most size - 1 characters, stopping after a line feed, and stores a terminating zero.  Returns buffer,
// or null when nothing was read or on a read error.  size must be 2 or more.
char *stream_get_line(char *buffer, std::int32_t size, file_stream *s) noexcept;
// Writes a zero-terminated string without the zero; 0, or -1 on failure.
int stream_put_str(const char *text, file_stream *s) noexcept;
// 0, or nonzero on failure.
int stream_flush(file_stream *s) noexcept;

// The low-level handle underneath the stream (see file_handle.h).
std::int32_t stream_handle(file_stream *s) noexcept;

}  // namespace brodix1d::platform
