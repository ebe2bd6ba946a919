// Win32 backend of the buffered streams: the C runtime's stdio, with 64-bit positions.
#include "platform/file_stream.h"

#include <stdio.h>

namespace brodix1d::platform {
namespace {

// A file_stream is the runtime's FILE under another pointer type: stream_open casts one way and
// this casts back, so no wrapper is allocated or freed.
FILE *native(file_stream *s) noexcept { return reinterpret_cast<FILE *>(s); }

}  // namespace

file_stream *stream_open(const char *name, const char *mode) noexcept {
    return reinterpret_cast<file_stream *>(fopen(name, mode));
}

// The stream is gone even when this returns -1, so it must not be closed again.
int stream_close(file_stream *s) noexcept { return fclose(native(s)) == 0 ? 0 : -1; }

int stream_eof(file_stream *s) noexcept { return feof(native(s)); }
int stream_error(file_stream *s) noexcept { return ferror(native(s)); }

std::int64_t stream_tell(file_stream *s) noexcept {
    // A long has 32 bits on Windows, so plain ftell could not report positions past 2 GiB.
    const long long pos = _ftelli64(native(s));
    return pos < 0 ? -1 : static_cast<std::int64_t>(pos);
}

// The offset is 32-bit, which the runtime's plain seek takes; its 64-bit seek leaves the end-of-file indicator set
// in some runtimes.
int stream_seek(file_stream *s, std::int32_t offset, int origin) noexcept {
    static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    // origin indexes the table, so it is checked first: 2 with offset -16 lands 16 bytes before
    // the end.
    if (origin < 0 || origin > 2) return -1;
    return fseek(native(s), static_cast<long>(offset), whence[origin]);
}

void stream_rewind(file_stream *s) noexcept { rewind(native(s)); }

int stream_setbuf(file_stream *s, char *buffer, int type, std::int32_t size) noexcept {
    static const int kinds[] = {_IOFBF, _IOLBF, _IONBF};
    // A negative size would turn into a huge size_t in the cast below.
    if (type < 0 || type > 2 || size < 0) return -1;
    return setvbuf(native(s), buffer, kinds[type], static_cast<size_t>(size));
}

std::size_t stream_read(void *buffer, std::size_t size, std::size_t count, file_stream *s) noexcept {
    // Only whole items count: 10 bytes left with size 4 give 2.
    return fread(buffer, size, count, native(s));
}

std::size_t stream_write(const void *buffer, std::size_t size, std::size_t count, file_stream *s) noexcept {
    return fwrite(buffer, size, count, native(s));
}

int stream_get_char(file_stream *s) noexcept {
    const int ch = fgetc(native(s));
    // Byte 0xFF arrives as 255, so it stays distinct from -1.
    return ch == EOF ? -1 : ch;
}

int stream_put_char(int ch, file_stream *s) noexcept {
    const int r = fputc(ch, native(s));
    return r == EOF ? -1 : r;
}

char *stream_get_line(char *buffer, std::int32_t size, file_stream *s) noexcept {
    return fgets(buffer, static_cast<int>(size), native(s));
}

int stream_put_str(const char *text, file_stream *s) noexcept { return fputs(text, native(s)) == EOF ? -1 : 0; }

int stream_flush(file_stream *s) noexcept { return fflush(native(s)); }

// This is a C runtime descriptor, not a Win32 HANDLE, and the stream still owns it.
std::int32_t stream_handle(file_stream *s) noexcept { return _fileno(native(s)); }

}  // namespace brodix1d::platform
