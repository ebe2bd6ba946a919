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

}  // namespace brodix1d::platform
