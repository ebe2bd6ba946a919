// Splitting a path into drive, directory, name and extension, and merging such parts into a path.
//
// Backslash and slash both separate; a byte that is the second byte of a Shift-JIS double-byte character never
// does.  The same code serves every system, so the rule does not depend on the code page a system runs with.
#pragma once

#include <cstddef>

namespace brodix1d::platform {

// Size of a path buffer, terminating NUL included.
inline constexpr std::size_t path_max = 260;

struct path_parts {
    char drive[3];       // "X:" or empty
    char dir[path_max];  // with its leading and trailing separators as in the path, or empty
    char name[path_max];
    char ext[path_max];  // with its dot, or empty
};

// Splits path (shorter than path_max) into parts.  False for a null or longer path, with every part empty.
bool split_path(const char *path, path_parts &parts) noexcept;

// Merges into out (size bytes): the drive's letter and a colon, the directory with a backslash appended unless
// it ends in a separator, the name, and the extension with a dot put in front unless it has one.  Null or empty
// parts are left out.  False, with out empty, when the result does not fit.
bool merge_path(char *out, std::size_t size, const char *drive, const char *dir, const char *name,
                const char *ext) noexcept;

}  // namespace brodix1d::platform
