// Win32 backend of the buffered streams: positions and the handle under a stdio stream.
#include "platform/file_stream.h"

#include <stdio.h>

#include "platform/file_stream_native.h"

namespace brodix1d::platform {

std::int64_t stream_tell(file_stream *s) noexcept {
    const long long pos = _ftelli64(native(s));
    return pos < 0 ? -1 : static_cast<std::int64_t>(pos);
}

// The offset is 32-bit, which the runtime's plain seek takes; its 64-bit seek leaves the end-of-file indicator set
// in some runtimes.
int stream_seek(file_stream *s, std::int32_t offset, int origin) noexcept {
    static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (origin < 0 || origin > 2) return -1;
    return fseek(native(s), static_cast<long>(offset), whence[origin]);
}

std::int32_t stream_handle(file_stream *s) noexcept { return _fileno(native(s)); }

}  // namespace brodix1d::platform
