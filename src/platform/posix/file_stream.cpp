// POSIX backend of the buffered streams: positions and the descriptor under a stdio stream.
#include "platform/file_stream.h"

#include <stdio.h>

#include "platform/file_stream_native.h"

namespace brodix1d::platform {

std::int64_t stream_tell(file_stream *s) noexcept {
    const off_t pos = ftello(native(s));
    return pos < 0 ? -1 : static_cast<std::int64_t>(pos);
}

int stream_seek(file_stream *s, std::int32_t offset, int origin) noexcept {
    static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (origin < 0 || origin > 2) return -1;
    return fseeko(native(s), static_cast<off_t>(offset), whence[origin]);
}

std::int32_t stream_handle(file_stream *s) noexcept { return fileno(native(s)); }

}  // namespace brodix1d::platform
