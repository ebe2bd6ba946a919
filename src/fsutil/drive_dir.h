// Drives and their current directories: counting drives, the drive of a path, reading and changing the current
// drive and directory, and the directory remembered for each drive.
#pragma once

#include <cstdint>

namespace brodix1d {

// The number of drives present (not the highest letter in use), by making the current drive current again.
// Tagged A0003:0037.
std::int32_t drive_count() noexcept;

// The drive number of path's full form; -1 without a record for a path without drive (a network path).  When
// the full path cannot be formed: -1 with A0003:0038 point 1.  Tagged A0003:0038.
std::int8_t drive_of_path(const char *path) noexcept;

// Makes drive current and path (260-byte buffer; its drive part is removed in place and a trailing separator
// dropped) its current directory.  Errors A0003:0044: point 1 a drive outside 1..26 or not present; point 2 the
// directory cannot be entered.  Tagged A0003:0044.
std::int32_t chdrive_dir(std::int32_t drive, char *path) noexcept;

// Makes the drive and directory of path current.  Null: 0.  Errors A0003:0046: point 1 no full path; point 2 no
// valid drive.  Tagged A0003:0046.
std::int32_t chdir_path(const char *path) noexcept;

// What chdir_path(path) would do, without doing it: nothing moves (neither the current drive and directory nor a
// remembered one), the same tags are written and the same errors recorded for the same failures, the directory
// checked on its path.  entered (260 bytes, may be null) receives the directory that would become current, or
// an empty text when it has no drive form that fits.  Null path: the current directory, 0.
std::int32_t probe_chdir_path(const char *path, char *entered) noexcept;

// The current working directory with its drive into buf (260 bytes).  Null: 0.  Error A0003:0047 point 1.
// Tagged A0003:0047.
std::int32_t get_cwd(char *buf) noexcept;

// Makes path the remembered directory of its drive, leaving the current drive and directory as they were.
// Null: 0.  Errors A0004:0130: point 1 the working directory cannot be read; 2 path cannot be entered; 3 the
// saved working directory cannot be entered again.
std::int32_t set_drive_dir(const char *path) noexcept;

// The current directory of drive (1 for A, 0 for the current drive) as a rooted path without drive ("\" at the
// root) into out (at least 257 bytes).  Null: 0.  Error A0004:0131 point 1.
std::int32_t drive_curdir(std::int32_t drive, char *out) noexcept;

// The same with the drive and a trailing backslash ("D:\dir\", "D:\" at the root) into out (260 bytes).
// Null: 0.  Error A0004:0132 point 1.
std::int32_t drive_cwd(std::int32_t drive, char *out) noexcept;

}  // namespace brodix1d
