// The absolute form of a path.
#pragma once

#include <cstddef>

namespace brodix1d::platform {

// The absolute form of path into out (size bytes): a drive-relative path ("D:foo") is resolved against the
// directory of its drive, a relative one against the current directory.  False for a null or empty path and
// when the result does not fit.
bool full_path(const char *path, char *out, std::size_t size) noexcept;

// Whether full_path resolves path without the current drive, the current directory or a drive's remembered
// directory: a drive with a root ("D:\x", "D:/x"), a network path ("\\server\share"), and on POSIX a
// host path ("/srv/x").  A null path is not.
bool is_absolute_path(const char *path) noexcept;

}  // namespace brodix1d::platform
