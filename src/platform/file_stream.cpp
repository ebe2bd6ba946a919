// The buffered streams: the standard C library's stdio, the same on every system.  Positions and the descriptor
// underneath differ per system and live in the backends.
#include "platform/file_stream.h"

#include <stdio.h>

#include "platform/file_stream_native.h"
#include "platform/host_file_name.h"

namespace brodix1d::platform {

file_stream *stream_open(const char *name, const char *mode) noexcept {
    char buffer[host_name_max];
    const char *host = host_file_name(name, buffer);
    return host == nullptr ? nullptr : reinterpret_cast<file_stream *>(fopen(host, mode));
}

// Closing writes out what is still buffered, so a failed late write can first show here.
int stream_close(file_stream *s) noexcept { return fclose(native(s)) == 0 ? 0 : -1; }

// The indicator is set by a read that hits the end, not by reading the last byte.
int stream_eof(file_stream *s) noexcept { return feof(native(s)); }
int stream_error(file_stream *s) noexcept { return ferror(native(s)); }

void stream_rewind(file_stream *s) noexcept { rewind(native(s)); }

int stream_setbuf(file_stream *s, char *buffer, int type, std::int32_t size) noexcept {
    static const int kinds[] = {_IOFBF, _IOLBF, _IONBF};
    // Checked before the table is indexed and before a negative size could turn into a huge
    // size_t. The buffer must outlive its use by the stream.
    if (type < 0 || type > 2 || size < 0) return -1;
    return setvbuf(native(s), buffer, kinds[type], static_cast<size_t>(size));
}

std::size_t stream_read(void *buffer, std::size_t size, std::size_t count, file_stream *s) noexcept {
    // An incomplete last item is not counted: 10 bytes left with size 4 give 2. A short count may
    // mean end or error; the indicators tell which.
    return fread(buffer, size, count, native(s));
}

std::size_t stream_write(const void *buffer, std::size_t size, std::size_t count, file_stream *s) noexcept {
    return fwrite(buffer, size, count, native(s));
}

int stream_get_char(file_stream *s) noexcept {
    const int ch = fgetc(native(s));
    // A byte FFh comes back as 255, so it cannot be taken for -1.
    return ch == EOF ? -1 : ch;
}

int stream_put_char(int ch, file_stream *s) noexcept {
    const int r = fputc(ch, native(s));
    return r == EOF ? -1 : r;
}

char *stream_get_line(char *buffer, std::int32_t size, file_stream *s) noexcept {
    // Longer lines arrive in pieces: size 4 on "abcdef" gives "abc", then "def".
    return fgets(buffer, static_cast<int>(size), native(s));
}

int stream_put_str(const char *text, file_stream *s) noexcept { return fputs(text, native(s)) == EOF ? -1 : 0; }

int stream_flush(file_stream *s) noexcept { return fflush(native(s)); }

}  // namespace brodix1d::platform
