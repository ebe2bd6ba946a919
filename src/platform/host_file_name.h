// The name under which the system opens a file that the module was given.
//
// Every open of the platform layer (streams, low-level handles, sequential reads) passes its name through
// host_file_name first, so that a file is reached by the same name whichever class or command opens it.
#pragma once

#include <cstddef>

namespace brodix1d::platform {

// Room for a translated name, terminating NUL included.
inline constexpr std::size_t host_name_max = 4096;

// The name to hand to the system for `name`.
//
// POSIX: a name in drive form ("C:\tmp\x", "d:/x", or "D:x", relative to the directory of drive D) becomes its
// host path through the drive table, resolved as the module resolves every drive-form path ("." and ".." within
// the drive), and is written into buffer.  Any other name (a host path, a relative name) is returned as it is,
// backslashes included: a backslash is an ordinary character of a host name.  Null, with errno set, for a
// drive-form name that cannot be translated: its drive is not present (ENOENT) or it is too long (ENAMETOOLONG).
//
// Windows: the name is the system's own and is returned as it is.
//
// Null for a null name.
const char *host_file_name(const char *name, char (&buffer)[host_name_max]) noexcept;

}  // namespace brodix1d::platform
