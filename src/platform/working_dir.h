// The process's current working directory.
#pragma once

#include <cstddef>

namespace brodix1d::platform {

// The full current directory with its drive ("C:\work") into out (size bytes); false when it does not fit.
bool current_dir(char *out, std::size_t size) noexcept;

// Makes path the current directory and remembers the new directory for its drive, so that the drive's
// directory (drives.h) reports it and making the drive current enters it.  False when the directory cannot be
// entered; then nothing changes.
bool change_dir(const char *path) noexcept;

// Whether change_dir(path) would succeed, found on the path alone: nothing changes, neither the current drive
// and directory nor a remembered one, so that other threads keep working where they are.  `entered` (size bytes)
// receives the directory that change_dir would then make current, in drive form as current_dir reports it, or
// an empty text when that does not fit or lies on no drive.
bool probe_dir(const char *path, char *entered, std::size_t size) noexcept;

}  // namespace brodix1d::platform
